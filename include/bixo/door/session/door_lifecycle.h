#pragma once
// The life cycle of a door run: the library's initialisation before the game runs, DoorStart
// that takes over the caller's session from RemoteAccess, and DoorExitHandler that hands it back
// at every end of the program.
namespace bixo::door::session {

// Runs once at program start, before the game's code (option variable, exit handler,
// directories, key rings, hot-key table).
void InitDoorLibrary();
// What a door's main program runs first, in the modules' order: end-of-program support, the
// look for a multitasker, InitDoorLibrary.
void InitDoorProgram();
// Takes the caller's session over from the BBS: reads its files (or the DOOR32.SYS or DOOR.SYS),
// opens the line, draws the status line and clears the screen; keys the caller typed
// before it are still waiting (FlushKeys drops them).
void DoorStart();
// Ends the door with a message unless a RemoteAccess configuration (version 0200h or later), a
// DOOR32.SYS or a DOOR.SYS is found; DoorStart runs it.
void DetectBbs();
// Hands the session back to the BBS (EXITINFO.BBS written, line and terminal restored); the
// library runs it once at every end of the program, a door never calls it.
void DoorExitHandler();
// Opens the caller's line unless the session is local or has no user name.
void OpenRemoteLink();

}  // namespace bixo::door::session
