// The door library's shared flags: one global instance, reset wholesale for tests.
#include <bixo/door/core/library_state.h>
#include "door/core/library_state_internal.h"

#include "door/core/ra_paths.h"
#include "platform/module_state.h"

namespace bixo::door::core {

LibraryState Lib;
BIXO_STATE_RESET(Lib, ResetLibraryState);

// Puts every shared flag back to its value before InitDoorLibrary, without the terminal.
void ResetLibraryState() {
  Lib = LibraryState{};
  Lib.UseTerminal = false;
}

// The door's read-only views of Lib, and its three settings.
bool LocalSession() { return Lib.LocalMode; }
bool CallerHasAnsi() { return Lib.AnsiMode; }
bool CallerHasAvatar() { return Lib.AvatarMode; }
uint8_t NodeNumber() { return Lib.NodeNumber; }
const std::string& ProgramDir() { return Lib.ProgramDir; }
const std::string& StartDir() { return Lib.StartDir; }
const std::string& RaSystemDir() { return Lib.RaSystemDir; }
bool DoorStarted() { return Lib.DoorStarted; }
const std::string& DataDir() { return Lib.DataDir; }

// Kept with its '/', as every directory of Lib.
void SetDataDir(std::string dir) { Lib.DataDir = WithSlash(dir); }
void LockStatusLine(bool locked) { Lib.StatusLineLocked = locked; }
void FreezeTime(bool frozen) { Lib.TimeFrozen = frozen; }

}  // namespace bixo::door::core
