#pragma once
// The other lines of a multi-line RemoteAccess system, as a door reaches them: who is on
// which line (USERON.BBS, read as RemoteAccess writes it, never written), and a message for the
// caller on another line (NODEn.RA, which that line's door or the BBS shows at its next clear
// screen). A session from a DOOR32.SYS or DOOR.SYS has no such files: none is on, no message
// goes.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bixo::door::session {

// One line's caller in USERON.BBS.
struct LineUser {
  uint8_t line = 0;   // the line (node) number
  std::string name;   // the caller's name
  std::string alias;  // the caller's handle
  std::string city;
};

// Who is on which line now, in the file's order: every USERON.BBS record with a name (a line
// left empty has none), this node's own caller included. Empty when the file is missing or
// the session is no RemoteAccess one.
std::vector<LineUser> WhoIsOn();

// Leaves text for the caller on line node: its lines (CR LF, CR or LF between them, each cut to
// 255 characters) appended to NODE<node>.RA in CONFIG.RA's semaphore directory, or in the
// system directory when none is set, in one write, so two nodes writing at once never mix their
// lines. The receiving door shows it as another caller's text: its colours act, nothing else
// of it does. False when nothing was written: no multi-line RemoteAccess system, a line number
// of 0, an empty text, or a file that cannot be written.
bool SendNodeMessage(uint8_t node, std::string_view text);

}  // namespace bixo::door::session
