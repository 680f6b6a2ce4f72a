#pragma once
// The parts of the door's life cycle that only the library and its tests call: the library's
// own start (InitDoorProgram runs it after the end-of-program support), the look for a BBS,
// the line's opening and the exit handler at the head of the end-of-program chain.
#include <bixo/door/session/door_lifecycle.h>

namespace bixo::door::session {

// Runs once at program start, before the game's code (option variable, exit handler,
// directories, key input, hot-key table); tests call it where InitDoorProgram would take over
// the process's end.
void InitDoorLibrary();
// Ends the door with a message unless a RemoteAccess configuration (version 0200h or later), a
// DOOR32.SYS or a DOOR.SYS is found; DoorStart runs it.
void DetectBbs();
// Hands the session back to the BBS (EXITINFO.BBS written, line and terminal restored); the
// library runs it once at every end of the program.
void DoorExitHandler();
// Opens the caller's line unless the session is local or has no user name.
void OpenRemoteLink();

}  // namespace bixo::door::session
