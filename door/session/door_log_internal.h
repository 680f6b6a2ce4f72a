#pragma once
// Where the log goes for a drop-file session: the library decides it at DoorStart.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/session/door_log.h>

namespace bixo::door::session {

// Sends the log to a file of the door's own instead of CONFIG.RA's (a session from a drop
// file: BIXO_LOG, else bixo.log in the door's data directory or beside the program), taken as
// it is written but for "*N"; empty goes back to CONFIG.RA's.
void SetOwnLogFile(std::string path);
// No file can take the log (a drop-file session whose directories are all read-only): its
// lines go to the sysop's terminal only, below the door's last screen when the door ends.
void SetLogToSysopOnly();
}  // namespace bixo::door::session
