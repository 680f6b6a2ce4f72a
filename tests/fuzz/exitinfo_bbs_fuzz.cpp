// EXITINFO.BBS from the input (a local session): the door starts on it and hands it back.
// The record written back equals the file byte for byte outside the fields a session changes,
// and the door writes nothing but its log and node file.
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/session/node_files.h"
#include "door/session/ra_files.h"
#include "door/texts/prompts.h"
#include "tests/fuzz/fuzz_support.h"

using namespace bixo::door;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::DoorTree t;
    t.Put("EXITINFO.BBS", std::string(reinterpret_cast<const char*>(data), size));
    const int code = t.Run(true, [] { session::UpdateUserOn(); });
    FUZZ_CHECK(code == 0, std::to_string(code));
    t.CheckExitInfoWrittenBack();
    t.CheckOnlyDoorFilesAdded();
  }
  fuzz::CheckSandboxClean();
  return 0;
}
