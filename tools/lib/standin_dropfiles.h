#pragma once
// The drop files of today's BBSes as the stand-in writes them for a caller: DOOR32.SYS (the
// socket handed over) and DOOR.SYS in its 52-line form. CR LF line ends. Nothing here is part
// of the door.
#include <string>

#include "tools/lib/standin_nodes.h"

namespace tools {

// How the stand-in starts the door: RemoteAccess files (the default), DOOR32.SYS with the
// caller's socket handed over, or DOOR.SYS with the door on standard input and output.
enum class DropFileStyle { Ra, Door32, DoorSys };

// The 11 lines of a DOOR32.SYS: comm type 2 (telnet) on descriptor handle, or 0 when local.
std::string MakeDoor32Sys(const CallerSetup& caller, int handle);
// The 52 lines of a DOOR.SYS for a caller on COM<caller.comPort>.
std::string MakeDoorSys(const CallerSetup& caller);

}  // namespace tools
