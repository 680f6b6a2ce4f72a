#pragma once
// The door library's shared flags and values, set at initialisation and by DoorStart and read
// everywhere in the library. One struct so tests can reset the whole state between cases; a
// door reads and sets what it may through <bixo/door/core/library_state.h>.
#include <bixo/door/core/library_state.h>
#include <cstdint>
#include <string>

namespace bixo::door::core {

// Door32Sys, DoorSys, DorInfo: a BBS without CONFIG.RA that left one of today's drop files
// (DorInfo: a DORINFO1.DEF named on the command line).
enum class BbsKindType { None, RemoteAccess, Door32Sys, DoorSys, DorInfo };

// The library's state.
// Every directory in it is a Linux path that ends in '/' (empty: none), so a file name
// appended to it is a path that opens: Lib.RaSystemDir + "CONFIG.RA".
struct LibraryState {
  std::string OptionString;       // "bixoopt", upper-cased
  std::string ProgramDir;         // the program file's directory
  std::string StartDirRaw;        // current directory at start, as the system gave it
  std::string StartDir;           // the same with its '/'
  std::string RaSystemDir;        // RemoteAccess system directory (CONFIG.RA's, else RA's), or empty
  // The door's data directory (its DoorDataDir), set by the door before DoorStart: a
  // drop-file session keeps its log there. Empty: none.
  std::string DataDir;
  std::string ExitInfoPath;       // where EXITINFO.BBS is read and written back
  uint8_t ComPort = 0;            // the caller's COM port (DORINFO1.DEF), 0: local
  uint8_t NodeNumber = 1;         // this node's number
  bool TimeFrozen = false;        // the caller's minutes do not run down (while the door ends)
  bool DoorStarted = false;       // DoorStart has run
  bool StatusLineLocked = false;  // a door sets it: the sysop's keys leave the status line alone
  BbsKindType BbsKind = BbsKindType::None;  // what kind of BBS started the door
  bool ConfigLoaded = false;      // CONFIG.RA was read
  bool ExitInfoLoaded = false;    // EXITINFO.BBS was read
  bool ExitInfoWritten = false;   // EXITINFO.BBS has been written back
  bool LocalMode = false;         // a local session: nobody on a line, the sysop plays
  bool AnsiMode = true;           // the caller's terminal takes ANSI codes
  bool AvatarMode = false;        // the caller's terminal takes AVATAR codes
  bool RemoteMuted = false;       // nothing is sent to the caller or read from the line
  std::string ShellBeginText;     // shown to the caller when the sysop steps out to a shell
  std::string ShellEndText;       // shown when the sysop is back
  // Why a run-time error ends the door (LogEndCause), for the sysop's screen at the end.
  std::string EndCause;
  // InitDoorLibrary takes over the sysop's terminal (display and keyboard) when set; the test
  // reset clears it so test programs never grab the terminal they run in.
  bool UseTerminal = true;
  // The end-of-program procedure installed before DoorExitHandler; put back first at the end.
  void (*PreviousExitProc)() = nullptr;
};

extern LibraryState Lib;            // the library's state

// Back to the values before library initialisation (tests); also clears UseTerminal.
void ResetLibraryState();

}  // namespace bixo::door::core
