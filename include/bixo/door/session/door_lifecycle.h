#pragma once
// The life cycle of a door run: the library's initialisation before the game runs, DoorStart
// that takes over the caller's session from RemoteAccess, and DoorExitHandler that hands it back
// at every end of the program.
namespace door::session {

// Runs once at program start, before the game's code (option variable, exit handler,
// directories, key rings, hot-key table).
void InitDoorLibrary();
// What a door's main program runs first, in the modules' order: end-of-program support, the
// look for a multitasker, InitDoorLibrary.
void InitDoorProgram();
void DoorStart();
void DetectBbs();
void DoorExitHandler();
// Opens the caller's line unless the session is local or has no user name.
void OpenRemoteLink();

}  // namespace door::session
