// The life cycle of a door run. InitDoorLibrary runs once before the game (option variable,
// the exit handler at the head of the platform's ExitProc chain, directories, key rings, hot
// keys, the sysop's terminal). DoorStart takes the session over from RemoteAccess: records,
// drop files, prompts, the line, the output channel, the status line, the USERDOES file.
// DoorExitHandler runs once at every end of the program and hands the session back.
#include <bixo/door/session/door_lifecycle.h>
#include "door/session/door_lifecycle_internal.h"

#include <cerrno>

#include <bixo/door/console/door_delay.h>
#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include "door/link/fossil.h"
#include "door/link/line.h"
#include <bixo/door/session/door_log.h>
#include "door/session/door_arguments.h"
#include "door/session/line_settings.h"
#include "door/session/dos_shell.h"
#include "door/session/library_hooks.h"
#include "door/session/drop_files.h"
#include "door/session/hot_keys.h"
#include "door/session/node_files.h"
#include "door/session/ra_files.h"
#include "door/session/session_guard.h"
#include "door/session/sysop_notice.h"
#include <bixo/door/sysop/status_line.h>
#include "door/texts/prompts.h"
#include "platform/display.h"
#include "platform/exit_internal.h"
#include <bixo/platform/exit.h>
#include <bixo/platform/files.h>
#include "platform/keyboard.h"
#include "platform/module_state.h"
#include "platform/screen.h"
#include <bixo/util/text_helpers.h>
#include "door/session/door_log_internal.h"
#include "door/console/output_channel_internal.h"
#include "door/console/screen_control_internal.h"
#include "door/core/ra_records_internal.h"

namespace bixo::door::session {

using core::BbsKindType;
using core::ExitInfo;
using core::WritableExitInfo;
using core::Lib;
using core::ra;

namespace {

const char* const kUserDoesText = "Using a door created with BIXO v3.00";

// Shows the local screen and reads the local keyboard on the sysop's terminal: standard input
// and output, or the terminal named by BIXO_CONSOLE when the line uses them; else headless,
// and then the sysop's messages go to standard error and the log as well. A BIXO_CONSOLE that
// cannot be used says so there.
void OpenSysopConsole() {
  if (!link::LineUsesStdio()) {
    if (!platform::DisplayOpen(1)) SetNoSysopScreen("standard output is not a terminal");
    platform::KeyboardOpen(0);
    return;
  }
  std::string tty = platform::GetEnv("BIXO_CONSOLE");
  if (tty.empty()) {
    SetNoSysopScreen("the line is standard input and output and BIXO_CONSOLE is not set");
    return;
  }
  int fd = platform::OpenDevice(tty);
  const int err = errno;
  if (fd >= 0 && platform::DisplayOpen(fd)) {
    platform::KeyboardOpen(fd);
    return;
  }
  const std::string why = fd < 0 ? platform::FailureReason(tty, err) : "not a terminal";
  if (fd >= 0) platform::CloseFile(fd);
  SetNoSysopScreen("BIXO_CONSOLE " + tty + " cannot be the sysop's screen: " + why);
  TellNoSysopScreen();
}

// The program's directory from its full path, up to and with the last separator.
std::string DirectoryOf(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Why a run-time error ends the door, on the status line's two rows (local only), where the
// sysop still sees it above the run-time error's line once the door has gone.
void ShowEndCause() {
  const std::string& text = Lib.EndCause;
  if (text.empty()) return;
  for (size_t i = 0; i < 2 * size_t(platform::kScreenCols); ++i) {
    uint8_t ch = i < text.size() ? uint8_t(text[i]) : ' ';
    platform::CellAt(int(i) % platform::kScreenCols, 23 + int(i) / platform::kScreenCols) =
        platform::Cell{ch, 0x0C};
  }
}

// What DoorStart says, on standard error, when the program skipped InitDoorProgram.
constexpr std::string_view kNotInitialised =
    "DoorStart: the door's end handling is not installed; call "
    "bixo::door::session::InitDoorProgram() first in main, before DoorStart.\n";

std::string Hex16(uint16_t v) { return util::HexByte(uint8_t(v >> 8)) + util::HexByte(uint8_t(v)); }

// The run-time error's log line: "Runtime error 5 at 0001:2345 within door, back to the BBS."
std::string RuntimeErrorLine() {
  const auto& ex = platform::exitState;
  return "Runtime error " + util::NumStr(ex.ExitCode) + " at " + Hex16(ex.errorSegment) + ":" +
         Hex16(ex.errorOffset) + " within door, back to the BBS.";
}

// The run-time error's line once in the log and, without a screen, once on standard error with
// the cause the door gave for it.
void LogRuntimeError() {
  const std::string text = RuntimeErrorLine();
  LogWithNotice(text, Lib.EndCause.empty() ? text : text + " (" + Lib.EndCause + ")");
}

// The same line on standard error alone, for an end before any log is known.
void NoticeRuntimeError() {
  const std::string text = RuntimeErrorLine();
  NoticeWithoutScreen(Lib.EndCause.empty() ? text : text + " (" + Lib.EndCause + ")", true);
}

// A run-time error before DoorStart took the session (in the door's own start-up). With a
// screen the platform's line below it tells the sysop; without one it goes to standard error,
// and to the log when one is known, else to BIXO_LOG, the log a drop-file session would use.
void ReportEarlyRuntimeError() {
  if (!NoSysopScreen()) return;
  if (!LogKnown()) {
    const std::string log = platform::GetEnv("BIXO_LOG");
    if (!log.empty()) {
      SetOwnLogFile(log);
      NoticeLogReady();
    }
  }
  if (LogKnown()) LogRuntimeError();
  else NoticeRuntimeError();
}

}  // namespace

// Whether InitDoorLibrary has run since the last reset, so DoorStart knows the exit handler is
// on the chain.
struct LifecycleState {
  bool libraryStarted = false;
};
LifecycleState lifecycle;
BIXO_STATE(lifecycle);

// Prepares the library before the game's code runs.
void InitDoorLibrary() {
  lifecycle.libraryStarted = true;
  InstallLibraryHooks();
  Lib.OptionString = util::UpperCase(platform::GetEnv("bixoopt"));
  if (platform::exitState.ExitProc != DoorExitHandler) {
    Lib.PreviousExitProc = platform::exitState.ExitProc;
    platform::exitState.ExitProc = DoorExitHandler;
  }
  Lib.ProgramDir = DirectoryOf(platform::ProgramPath());
  Lib.StartDirRaw = platform::CurrentDir();
  Lib.StartDir = core::WithSlash(Lib.StartDirRaw);
  // Each module starts its own state; the sysop's keys go in through key input's table.
  console::StartKeyInput();
  InstallSysopKeys();
  InstallShellKeys();
  StartGuard();
  link::StartLink();
  Lib.TimeFrozen = false;
  Lib.ComPort = 0;
  Lib.NodeNumber = 1;
  if (Lib.UseTerminal) OpenSysopConsole();
}

// The start of a door program: the modules below the library first, then the library.
void InitDoorProgram() {
  platform::InstallEndOfProgram();
  InitDoorLibrary();
}

// A BBS without CONFIG.RA: a DOOR32.SYS or DOOR.SYS makes the session. The door then keeps its
// own log; a drop file that is bad ends the door with its reason on the screen and in the log.
namespace {

// Where a drop-file session came from, for its first log line.
struct DropStartState {
  std::string path;
  const char* kind = "";
};
DropStartState dropStart;
BIXO_STATE(dropStart);

// bixo.log where the door's user can write: the door's data directory (the one that holds its
// shared files, which the sysop made writable), else beside the program; empty when neither
// takes it. Trying is making the file, which the session's first line needs anyway. A log
// that is there but refused (a link planted in a shared directory) is told in refused.
std::string WritableLogFile(std::string& refused) {
  for (const std::string& dir : {Lib.DataDir, Lib.ProgramDir}) {
    if (dir.empty()) continue;
    std::string file = core::WithSlash(dir) + "bixo.log";
    if (platform::AppendToFile(platform::MapPath(file), "")) return file;
    if (refused.empty() && (errno == ELOOP || errno == EPERM))
      refused = file + ": " + platform::FailureReason(file, errno);
  }
  return {};
}

// The door's own log, for a BBS that keeps none the door could write to: BIXO_LOG, else
// bixo.log where the door can write, else the sysop's terminal only.
void UseOwnLog() {
  std::string log = platform::GetEnv("BIXO_LOG");
  std::string refused;
  if (log.empty()) log = WritableLogFile(refused);
  if (log.empty()) SetLogToSysopOnly();
  else SetOwnLogFile(log);
  NoticeLogReady();
  if (!refused.empty()) {
    const std::string text = "The log " + refused + "; it is not written";
    WriteLog(text);  // below the last screen and on standard error when no file takes the log
    if (!log.empty()) NoticeWithoutScreen(text, true);
  }
}

void DetectDropFile() {
  DropFileLocation where = FindDropFile();
  if (where.kind == DropFileKind::None) return;
  UseOwnLog();
  std::string problem;
  if (!ReadDropFile(where, &problem)) {
    console::WriteLn(" \xFE Bad " + problem);
    WriteLog("Bad " + problem);
    NoticeWithoutScreen("\xFE Bad " + problem, true);
    platform::Halt(0);
  }
  Lib.BbsKind = where.kind == DropFileKind::DoorSys   ? BbsKindType::DoorSys
                : where.kind == DropFileKind::DorInfo ? BbsKindType::DorInfo
                                                      : BbsKindType::Door32Sys;
  dropStart.path = where.path;
  dropStart.kind = DropFileKindName(where.kind);
}

// "DOOR32.SYS /srv/bbs/node1/door32.sys: node 1, line COM1 telnet:5 (from the drop file)":
// the file the session came from and the line the door opens for it.
std::string DropSessionLine() {
  std::string text = std::string(dropStart.kind) + " " + dropStart.path + ": node " +
                     util::NumStr(Lib.NodeNumber) + ", ";
  if (Lib.LocalMode || WritableExitInfo().UserName().empty()) return text + "local, no line";
  const std::string port = util::NumStr(Lib.ComPort);
  const std::string setting = "BIXO_COM" + port;
  std::string source = !platform::GetEnv(setting).empty()   ? "from " + setting
                       : !link::fossil.DropFileLine.empty() ? "from the drop file"
                                                            : "no " + setting + " set";
  return text + "line COM" + port + " " + link::LineSettingFor(uint16_t(Lib.ComPort - 1)) +
         " (" + source + ")";
}

// The drop file named on the command line, when one is: CONFIG.RA wins over it.
std::string DropFileArgument() { return ReadDoorArguments().dropFile; }

// " ■ Looked for ..." under the no-BBS message: what was looked for, and where. A CONFIG.RA
// that was there decides, so then no drop file was looked for.
std::string LookedFor(const std::string& raDir, bool configThere) {
  std::string text = " \xFE Looked for ";
  if (Lib.OptionString.find("NORA") == std::string::npos) {
    text += "CONFIG.RA in " + Lib.StartDir;
    text += raDir.empty() ? " (RA not set)" : " and in RA, " + raDir;
  } else {
    text += "no CONFIG.RA (NORA)";
  }
  if (configThere) return text + " (there, but not usable), no drop file";
  if (Lib.OptionString.find("NODROP") != std::string::npos) return text + ", no drop file (NODROP)";
  return text + ", then DOOR32.SYS or DOOR.SYS in " + DropFileSearchPlace();
}

}  // namespace

// Refuses to run without a RemoteAccess configuration of version 0200h or later, or, where no
// CONFIG.RA is found, a DOOR32.SYS or DOOR.SYS.
void DetectBbs() {
  bool found = false;
  if (Lib.BbsKind == BbsKindType::None && Lib.OptionString.find("NORA") == std::string::npos) {
    std::string raDir = core::LinuxDir(platform::GetEnv("RA"));
    // Any entry by that name counts (a file of any attributes): one that will not open as a
    // file is then reported as such by ReadRaConfig.
    found = platform::EntryExists(Lib.StartDir + "Config.RA") ||
            (!raDir.empty() && platform::EntryExists(raDir + "Config.RA"));
    if (found) {
      Lib.BbsKind = BbsKindType::RemoteAccess;
      ReadRaConfig();
      if (Lib.ConfigLoaded) NoticeLogReady();
      std::string named = DropFileArgument();
      if (!named.empty() && Lib.ConfigLoaded)
        WriteLog("CONFIG.RA found: the drop file " + named +
                 " named on the command line is not read");
    }
  }
  // A CONFIG.RA that is there decides, even one too old or that will not open.
  if (Lib.BbsKind == BbsKindType::None && !found &&
      Lib.OptionString.find("NODROP") == std::string::npos)
    DetectDropFile();
  if (Lib.BbsKind == BbsKindType::None) {
    // Without a screen the message must reach a log: CONFIG.RA's when it was read, else the
    // door's own.
    if (NoSysopScreen() && !Lib.ConfigLoaded) UseOwnLog();
    SysopNotice(Lib.ConfigLoaded ? " \xFE Incompatible Remote Access version"
                                 : " \xFE No BBS system detected, halting !");
    if (!Lib.ConfigLoaded) SysopNotice(LookedFor(platform::GetEnv("RA"), found));
    platform::Halt(0);
  }
}

// Opens the caller's line: not for a local session, nor for one without a caller's name.
void OpenRemoteLink() {
  if (Lib.LocalMode || WritableExitInfo().UserName().empty()) return;
  link::SetComPort(uint16_t(Lib.ComPort - 1));
  link::FossilInit();
}

// Takes the caller's session over from the BBS.
void DoorStart() {
  // Without the library's end handling a key press, SIGTERM or a hang-up would end the door
  // without handing the session back: refuse before anything of the session is touched.
  if (!platform::EndOfProgramInstalled() || !lifecycle.libraryStarted) {
    platform::WriteBytes(2, kNotInitialised.data(), kNotInitialised.size());
    platform::Halt(1);
  }
  // Once the session is taken over, starting again would zero the records it was read into
  // without reading them again, and the caller's session would not go back to the BBS.
  if (Lib.DoorStarted) return;
  Lib.RemoteMuted = false;
  Lib.ConfigLoaded = false;
  Lib.ExitInfoLoaded = false;
  Lib.StatusLineLocked = false;
  Lib.ExitInfoPath = Lib.StartDir + "EXITINFO.BBS";
  ra.ExitInfo.Clear();
  ra.RaConfig.Clear();
  ra.ModemConfig.Clear();
  ra.ExitInfo.SetStatusLinePage(1);
  ra.RaConfig.SetLogFileName(Lib.ProgramDir + "BIXO.LOG");
  ra.RaConfig.SetU8(core::raconfig::StatusBg, 7);
  ra.RaConfig.SetU8(core::raconfig::HighlightFg, 7);
  Lib.AnsiMode = true;
  DetectBbs();
  LogUnusedArguments();
  LogUnknownLineSettings();
  // Direct video and snow checking mean nothing for the cell screen.
  Lib.DoorStarted = true;
  platform::screen.TextAttr = 7;
  console::screenControl.RemoteAttr = 7;
  platform::ClrScr();
  if (Lib.BbsKind == BbsKindType::RemoteAccess) {
    ReadExitInfo();
    ReadDorInfo();
    texts::LoadPrompts();
  } else {
    // No RemoteAccess language files belong to such a BBS: the built-in English texts.
    FillSessionFromDropFile(DropSession());
    core::WritableLanguageRecord().SetName("Default");
  }
  Lib.ShellBeginText = util::Cap("\r\n" + texts::GetPrompt(72) + "\r\n");
  Lib.ShellEndText = util::Cap("\r\n" + texts::GetPrompt(73) + "\r\n");
  Lib.LocalMode = WritableExitInfo().BaudRate() == 0;
  if (Lib.BbsKind != BbsKindType::RemoteAccess) WriteLog(DropSessionLine());
  OpenRemoteLink();
  console::InstallDoorOutput();
  CheckSession();
  sysop::DrawStatusLine(uint8_t(WritableExitInfo().StatusLinePage() + 10));
  guard.TimeWarningHook = DefaultTimeWarningHook;
  console::keys.InactivityHook = DefaultInactivityHook;
  WriteUserDoes(kUserDoesText);
  Lib.AnsiMode = (WritableExitInfo().UserAttributes1() & 0x08) != 0;
  Lib.AvatarMode = (WritableExitInfo().UserAttributes2() & 0x02) != 0;
  console::DoorClrScr();
}

// Hands the session back to the BBS; the head of the exit chain, run once at every end.
void DoorExitHandler() {
  platform::exitState.ExitProc = Lib.PreviousExitProc;
  Lib.PreviousExitProc = nullptr;
  if (Lib.DoorStarted) {
    // The door is ending: the key polls inside the writes below must not end it a second time
    // (lost carrier, minutes, inactivity, sysop keys), or the session would not be handed back.
    // A caller whose carrier is gone gets nothing more, so the session counts as local.
    const bool local = Lib.LocalMode;
    const bool carrier = link::CarrierPresent();
    if (!carrier) Lib.LocalMode = true;
    Lib.TimeFrozen = true;
    guard.InactivityCounting = false;
    console::keys.InactivityHook = nullptr;
    guard.TimeWarningHook = nullptr;
    console::keys.HotKeysEnabled = false;
    uint8_t page = WritableExitInfo().StatusLinePage();
    sysop::DrawStatusLine(10);
    WritableExitInfo().SetStatusLinePage(page);
    ShowEndCause();
    const auto& ex = platform::exitState;
    if (ex.runtimeError && ex.ExitCode > 0) LogRuntimeError();
    LogSessionEnd();
    // An end the BBS asked for (SIGTERM, SIGHUP) waits only a few seconds for a caller who
    // reads slowly or not at all: the session record must be back before the BBS kills us.
    if (ex.endRequested) link::LimitDrain(link::kEndDrainMs);
    if (carrier) link::DrainOutput();
    if (!local) link::FossilDeinit();
    // The line is released: the messages of a failed write-back below must not count as a
    // lost carrier, which would log it and cut the end short.
    Lib.LocalMode = true;
    texts::ClosePrompts();
    if (!WriteExitInfoOrReport()) {
      // The session record could not be handed back: end at once, with exit code 0.
      platform::exitState.ExitCode = 0;
      return;
    }
    console::RemoveDoorOutput();
    DeleteUserDoes();
  } else if (platform::exitState.runtimeError && platform::exitState.ExitCode > 0) {
    ReportEarlyRuntimeError();
  }
  platform::NoSound();
  platform::ChangeDir(Lib.StartDirRaw);
}

}  // namespace bixo::door::session
