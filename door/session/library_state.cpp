// Placeholder bodies; the module's owner replaces this file.
#include "door/session/library_state.h"
#include <cstdlib>
#include <type_traits>

namespace door::session {
LibraryState Lib;
void ResetLibraryState() {}
}  // namespace door::session
