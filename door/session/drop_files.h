#pragma once
// The drop files of today's BBSes, for a system without CONFIG.RA: DOOR32.SYS (11 lines: the
// line's type and descriptor, the caller, minutes left, emulation, node), DOOR.SYS (52 lines,
// or the first 31 in its older form) and, when it is named on the command line, DORINFO1.DEF
// (13 lines: the port, the caller's names, graphics, security, minutes left). A file is parsed
// from its lines into a DropFileSession, or into the one sentence that says what is wrong with
// it; nothing is ever written back.
// FindDropFile says where the file is (the program's only argument, BIXO_DROPFILE, the current
// directory); ReadDropFile reads and checks it; FillSessionFromDropFile puts it into ExitInfo.
#include <cstdint>
#include <string>
#include <vector>

namespace bixo::door::session {

enum class DropFileKind { None, Door32Sys, DoorSys, DorInfo };
enum class DropGraphics { Plain, Ansi, Avatar };

struct DropFileSession {
  DropFileKind kind = DropFileKind::None;
  bool local = true;         // no caller on a line
  int commType = 0;          // DOOR32.SYS: 0 local, 1 serial, 2 telnet socket
  int commHandle = -1;       // DOOR32.SYS: the inherited descriptor; -1: the BBS shares none
  int comPort = 0;           // the COM port the line is named by (BIXO_COM<n>); 0 local
  long baud = 0;             // as the file gives it (0 or out of range: unknown)
  std::string realName, alias, location, voicePhone, dataPhone;
  std::string lastCallDate, lastCallTime, birthDate, subscriptionDate;
  long security = 0;
  long timesCalled = 0;
  long minutesLeft = 0;
  long userRecord = 0;
  DropGraphics graphics = DropGraphics::Ansi;
  int node = 1;
  int screenLength = 0;      // 0: not given
};

struct DropFileParse {
  bool ok = false;
  std::string problem;       // what is wrong, as a sentence for the sysop's screen and the log
  DropFileSession session;
};

// The fields of a DOOR32.SYS or a DOOR.SYS from its lines (as ReadTextLines gives them).
DropFileParse ParseDoor32Sys(const std::vector<std::string>& lines);
DropFileParse ParseDoorSys(const std::vector<std::string>& lines);
DropFileParse ParseDorInfo(const std::vector<std::string>& lines);

// "DOOR32.SYS", "DOOR.SYS" or "DORINFO1.DEF": how messages and the log name a kind.
const char* DropFileKindName(DropFileKind kind);

struct DropFileLocation {
  DropFileKind kind = DropFileKind::None;
  std::string path;
};

// Where the session's drop file is: the program's only argument (a file, or a directory to
// look in), else BIXO_DROPFILE (the same), else the current directory. In a directory
// DOOR32.SYS is taken before DOOR.SYS, names matched whatever their case; a file named
// DORINFO<n>.DEF is a DORINFO1.DEF (never looked for in a directory, where it belongs to a
// RemoteAccess tree); a file named otherwise is a DOOR.SYS when its first line names a COM
// port, else a DOOR32.SYS. Kind None when there is none.
DropFileLocation FindDropFile();
// Where FindDropFile looks: the argument, BIXO_DROPFILE or the current directory, as given.
std::string DropFileSearchPlace();

// Reads and checks the drop file found: true with the session kept for
// FillSessionFromDropFile; false with a problem (a file that won't read, a bad field, a
// descriptor that is no open socket or line) in *problem.
bool ReadDropFile(const DropFileLocation& where, std::string* problem);

// The session kept by ReadDropFile.
const DropFileSession& DropSession();

// Fills ExitInfo (zeroed by DoorStart) and the library values from the session: every field
// the file does not give keeps the value of a local RemoteAccess session. Names the line of
// the session's COM port for the link unless BIXO_COM<n> names one.
void FillSessionFromDropFile(const DropFileSession& s);

// Back to no drop file (tests).
void ResetDropFiles();

}  // namespace bixo::door::session
