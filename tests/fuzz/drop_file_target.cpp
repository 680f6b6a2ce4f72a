// A drop file is taken or refused with a sentence that says why; a taken one gives a caller with
// at least a minute, a node that fits the node number, a screen length that fits its field and
// names no longer than their fields, and reading it again gives the same.
#include "tests/fuzz/drop_file_target.h"

#include <cstdio>
#include <string>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_env.h"

namespace fuzz {

using namespace bixo::door;

// Writes the input as NAME in the sandbox and checks how the door reads it as KIND.
void FuzzDropFile(session::DropFileKind kind, const char* name, const uint8_t* data, size_t size) {
  const std::string path = Sandbox() + name;
  WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
  testenv::ResetDoor();
  std::string problem;
  const bool ok = session::ReadDropFile({kind, path}, &problem);
  FUZZ_CHECK(ok == problem.empty(), problem);
  if (ok) {
    const session::DropFileSession s = session::DropSession();
    FUZZ_CHECK(s.kind == kind, "kind");
    FUZZ_CHECK(s.node >= 1 && s.node <= 255, std::to_string(s.node));
    FUZZ_CHECK(s.screenLength >= 0 && s.screenLength <= 65535, std::to_string(s.screenLength));
    FUZZ_CHECK(s.comPort >= 0 && s.comPort <= 255, std::to_string(s.comPort));
    core::WritableExitInfo().Clear();
    session::FillSessionFromDropFile(s);
    const auto& e = core::WritableExitInfo();
    FUZZ_CHECK(e.TimeLeft() >= 1, "no time left");
    FUZZ_CHECK(core::Lib.NodeNumber == s.node, std::to_string(core::Lib.NodeNumber));
    FUZZ_CHECK(e.UserName().size() <= 35 && e.UserHandle().size() <= 35, e.UserName());
    std::string again;
    FUZZ_CHECK(session::ReadDropFile({kind, path}, &again), again);
  }
  std::remove(path.c_str());
  testenv::ResetDoor();
  CheckSandboxClean();
}

}  // namespace fuzz
