#pragma once
// What a door reads of the library's state, and the three things it sets. Every directory is a
// Linux path that ends in '/' (empty: none), so a file name appended to it is a path that
// opens: RaSystemDir() + "CONFIG.RA".
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>

namespace bixo::door::core {

// Whether the session is local: nobody on a line, the sysop plays.
bool LocalSession();
// Whether the caller's terminal takes ANSI codes.
bool CallerHasAnsi();
// Whether the caller's terminal takes AVATAR codes.
bool CallerHasAvatar();
// This node's number (1 when the BBS named none).
uint8_t NodeNumber();
// The program file's directory.
const std::string& ProgramDir();
// The directory the door was started in.
const std::string& StartDir();
// The RemoteAccess system directory (CONFIG.RA's, else RA's); empty for a drop-file BBS.
const std::string& RaSystemDir();
// Whether DoorStart has taken the session over.
bool DoorStarted();

// The door's data directory (its DoorDataDir), set before DoorStart: a drop-file session keeps
// its log there. Empty: none.
void SetDataDir(std::string dir);
// The door's data directory as set.
const std::string& DataDir();
// On: the sysop's keys leave the status line alone (a door that draws rows 24 and 25 itself).
void LockStatusLine(bool locked);
// On: the caller's minutes do not run down (a part of the door that costs no time).
void FreezeTime(bool frozen);

}  // namespace bixo::door::core
