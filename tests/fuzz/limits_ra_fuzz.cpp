// LIMITS.RA from the input (after two bytes: the new security level): the door starts and
// gives the caller the new level with the limits of the best record at or below it. The level
// is set, the caller keeps at least a minute, and the record goes back unchanged outside the
// fields a new level changes.
#include <algorithm>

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
    const uint16_t level = uint16_t(size >= 2 ? data[0] | (data[1] << 8) : 0);
    t.Put("LIMITS.RA", std::string(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2), size - std::min<size_t>(size, 2)));
    const int code = t.Run(true, [level] {
      session::ApplyLimits(level);
      FUZZ_CHECK(core::ExitInfo().Security() == level, std::to_string(core::ExitInfo().Security()));
      FUZZ_CHECK(core::ExitInfo().TimeLeft() >= 1, "no time left");
    });
    FUZZ_CHECK(code == 0, std::to_string(code));
    t.CheckExitInfoWrittenBack({core::exitinfo::Security, core::exitinfo::DownloadLimit});
  }
  fuzz::CheckSandboxClean();
  return 0;
}
