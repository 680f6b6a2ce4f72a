#pragma once
// The door library's shared flags and values, set at initialisation and by DoorStart and read
// everywhere. One struct so tests can reset the whole state between cases.
#include <cstdint>
#include <string>

namespace door::core {

// Door32Sys, DoorSys: a BBS without CONFIG.RA that left one of today's drop files.
enum class BbsKindType { None, RemoteAccess, Door32Sys, DoorSys };

struct LibraryState {
  std::string OptionString;       // "bixoopt", upper-cased
  std::string ProgramDir;         // program file's directory, trailing backslash
  std::string StartDirRaw;        // current directory at start, as the system gave it
  std::string StartDir;           // the same with a trailing backslash
  std::string RaSystemDir;        // RemoteAccess system directory, trailing backslash or empty
  // The door's data directory (its DoorDataDir), set by the door before DoorStart: a
  // drop-file session keeps its log there. Empty: none.
  std::string DataDir;
  std::string ExitInfoPath;
  uint8_t ComPort = 0;
  uint8_t NodeNumber = 1;
  bool TimeFrozen = false;
  bool DoorStarted = false;
  bool StatusLineLocked = false;
  BbsKindType BbsKind = BbsKindType::None;
  bool ConfigLoaded = false;
  bool ExitInfoLoaded = false;
  bool ExitInfoWritten = false;
  bool LocalMode = false;
  bool AnsiMode = true;
  bool AvatarMode = false;
  bool RemoteMuted = false;
  std::string ShellBeginText;
  std::string ShellEndText;
  // Why a run-time error ends the door (LogEndCause), for the sysop's screen at the end.
  std::string EndCause;
  // InitDoorLibrary takes over the sysop's terminal (display and keyboard) when set; the test
  // reset clears it so test programs never grab the terminal they run in.
  bool UseTerminal = true;
  // The end-of-program procedure installed before DoorExitHandler; put back first at the end.
  void (*PreviousExitProc)() = nullptr;
};

extern LibraryState Lib;

// Back to the values before library initialisation (tests); also clears UseTerminal.
void ResetLibraryState();

}  // namespace door::core
