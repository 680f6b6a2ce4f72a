// The caller's .RAL language file from the input: every prompt number the door can ask for
// gives a LenString, whatever the index and the texts hold, and the session record goes back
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
    t.Put("ENGLISH.RAL", std::string(reinterpret_cast<const char*>(data), size));
    const int code = t.Run(true, [] {
      for (uint32_t k = 0; k <= 0xFFFF; k += (k < 1000 ? 1 : 997))
        FUZZ_CHECK(texts::GetPrompt(uint16_t(k)).size() <= 255, std::to_string(k));
    });
    // A file too short for its prompt count cannot be used once it was chosen: a run-time
    // error (100, a read error), handed back through the exit handler like any other end.
    FUZZ_CHECK(code == (size < 2 ? 100 : 0), std::to_string(code));
    t.CheckExitInfoWrittenBack();
  }
  fuzz::CheckSandboxClean();
  return 0;
}
