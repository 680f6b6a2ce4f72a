// The door library's shared flags: one global instance, reset wholesale for tests.
#include <bixo/door/core/library_state.h>
#include "platform/module_state.h"

namespace bixo::door::core {

LibraryState Lib;
BIXO_STATE_RESET(Lib, ResetLibraryState);

// Puts every shared flag back to its value before InitDoorLibrary, without the terminal.
void ResetLibraryState() {
  Lib = LibraryState{};
  Lib.UseTerminal = false;
}

}  // namespace bixo::door::core
