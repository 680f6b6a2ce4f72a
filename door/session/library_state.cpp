// The door library's shared flags: one global instance, reset wholesale for tests.
#include "door/session/library_state.h"

namespace door::session {

LibraryState Lib;

// Puts every shared flag back to its value before InitDoorLibrary, without the terminal.
void ResetLibraryState() {
  Lib = LibraryState{};
  Lib.UseTerminal = false;
}

// The system directory for look-ups; an empty one means the directory the door started in.
std::string SystemDirOrStart() { return Lib.RaSystemDir.empty() ? Lib.StartDir : Lib.RaSystemDir; }

}  // namespace door::session
