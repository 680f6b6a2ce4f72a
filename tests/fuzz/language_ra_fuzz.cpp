// LANGUAGE.RA from the input: the door starts (and picks the caller's language from it), then
// each of the first records is selected in turn and its prompts read. Every prompt is a
// LenString, and the session record goes back unchanged outside its fields.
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
    t.Put("LANGUAGE.RA", std::string(reinterpret_cast<const char*>(data), size));
    const int code = t.Run(true, [] {
      for (int n = 0; n < 6; ++n) {
        texts::SelectLanguage(uint8_t(n));
        texts::LoadPrompts();
        for (uint16_t k = 0; k < 700; k += 7)
          FUZZ_CHECK(texts::GetPrompt(k).size() <= 255, std::to_string(k));
      }
    });
    FUZZ_CHECK(code == 0, std::to_string(code));
    t.CheckExitInfoWrittenBack();
    t.CheckOnlyDoorFilesAdded();
  }
  fuzz::CheckSandboxClean();
  return 0;
}
