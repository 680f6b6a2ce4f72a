// CONFIG.RA from the input (its system directory and log pinned to the tree): the door starts,
// asks the paging hours, shows prompts and ends. Whatever the configuration says, the session
// record goes back unchanged outside its fields and nothing is written outside the tree.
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
    t.Put("CONFIG.RA", std::string(reinterpret_cast<const char*>(data), size));
    const int code = t.Run(true, [] {
      session::SysopAvailable();
      for (uint16_t k = 1; k < 700; k += 13) texts::GetPrompt(k);
      session::UpdateUserOn();
    });
    FUZZ_CHECK(code >= 0, std::to_string(code));
    if (core::Lib.ExitInfoLoaded) t.CheckExitInfoWrittenBack();
    t.CheckOnlyDoorFilesAdded();
  }
  fuzz::CheckSandboxClean();
  return 0;
}
