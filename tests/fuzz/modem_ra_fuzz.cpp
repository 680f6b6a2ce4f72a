// MODEM.RA from the input: the door starts on it and ends; the session record goes back
// unchanged outside its fields.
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
    t.Put("MODEM.RA", std::string(reinterpret_cast<const char*>(data), size));
    const int code = t.Run(true);
    FUZZ_CHECK(code == 0, std::to_string(code));
    t.CheckExitInfoWrittenBack();
    t.CheckOnlyDoorFilesAdded();
  }
  fuzz::CheckSandboxClean();
  return 0;
}
