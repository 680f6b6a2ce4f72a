// The DOS shell. A call has no state of its own beyond its locals: the expanded command, the
// two flags of *H and *#, the directory to come back to and TimeFrozen as it was. The command
// is parsed into pieces that remember where each character came from (the command's own text
// or a macro's value), so that only the command's own spaces split it into words.
//
// On this platform "DOS" is the process's own environment: the program is forked and
// executed (platform/process.h), the sysop's terminal is left in its own modes for it and
// redrawn afterwards, and the line goes to it as the BBS gave it to the door.
#include "door/session/dos_shell.h"

#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include "door/session/door_lifecycle_internal.h"
#include "door/session/node_files.h"
#include "door/session/ra_files.h"
#include "door/session/session_guard.h"
#include <bixo/door/sysop/status_line.h>
#include "platform/display.h"
#include <bixo/platform/exit.h>
#include <bixo/platform/files.h>
#include "platform/keyboard.h"
#include "platform/process.h"
#include <bixo/platform/run_errors.h>
#include "platform/wait.h"
#include <bixo/util/text_helpers.h>

namespace bixo::door::session {

namespace {

using core::ExitInfo;
using core::WritableExitInfo;
using core::Lib;

// One macro's replacement: the value, and whether it is a caller's text (a name).
struct MacroValue {
  bool known = false;   // a macro letter at all
  bool value = false;   // gives a value (false: the letter only sets a flag or gives nothing)
  bool callerText = false;
  std::string text;
};

std::string UserFirstName() {
  std::string name = WritableExitInfo().UserName();
  size_t space = name.find(' ');
  return space == std::string::npos ? name : name.substr(0, space);
}

std::string UserLastName() {
  std::string name = WritableExitInfo().UserName();
  size_t space = name.find(' ');
  return space == std::string::npos ? name : name.substr(space + 1);
}

// The command interpreter: COMSPEC, else the sysop's SHELL, else /bin/sh.
std::string CommandInterpreter() {
  std::string c = platform::GetEnv("COMSPEC");
  if (c.empty()) c = platform::GetEnv("SHELL");
  return c.empty() ? "/bin/sh" : c;
}

// The replacement for "*" + letter, with its flags set.
MacroValue Macro(char letter, ShellCommand& cmd) {
  MacroValue m;
  m.known = m.value = true;
  switch (util::UpCaseChar(letter)) {
    case 'B': m.text = util::NumStr(WritableExitInfo().BaudRate()); break;
    case 'C': m.text = CommandInterpreter(); break;
    case 'F': m.text = UserFirstName(); m.callerText = true; break;
    case 'L': m.text = UserLastName(); m.callerText = true; break;
    case 'G': m.text.assign(1, Lib.AnsiMode ? '1' : '0'); break;
    case 'N': m.text = util::NumStr(Lib.NodeNumber); break;
    case 'P': m.text = util::NumStr(Lib.ComPort); break;
    case 'R': m.text = util::NumStr(WritableExitInfo().UserRecordNumber() < 0 ? 0 : WritableExitInfo().UserRecordNumber()); break;
    case 'T': m.text = util::NumStr(WritableExitInfo().TimeLeft()); break;
    case 'H': m.value = false; cmd.keepPort = true; break;
    case '#': m.value = false; cmd.keepChat = false; break;
    case 'M': case 'A': case 'D': case '!': case '0': case '1': m.value = false; break;
    default: m.known = m.value = false; break;
  }
  return m;
}

// A word of the line being split: its text, whether it exists yet (a macro with an empty value
// still makes one) and whether a caller's text went into it.
struct Word {
  std::string text;
  bool exists = false;
  bool callerText = false;
};

void EndWord(Word& w, std::vector<Word>& words) {
  if (w.exists) words.push_back(w);
  w = Word{};
}

}  // namespace

// Expands the macros from the first character on and splits the line at the command's own
// spaces. Replacements are not scanned again, so a "*" in a caller's name stays a "*".
ShellCommand ParseShellCommand(std::string_view command) {
  ShellCommand cmd;
  std::vector<Word> words;
  Word word;
  for (size_t p = 0; p < command.size(); ++p) {
    char c = command[p];
    if (c == '*' && p + 1 < command.size()) {
      MacroValue m = Macro(command[p + 1], cmd);
      if (m.known) {
        ++p;
        cmd.line += m.text;
        if (m.value) {
          word.exists = true;
          word.text += m.text;
          word.callerText = word.callerText || m.callerText;
        }
        continue;
      }
    }
    cmd.line += c;
    if (c == ' ') {
      EndWord(word, words);
    } else {
      word.exists = true;
      word.text += c;
    }
  }
  EndWord(word, words);
  if (words.empty()) return cmd;
  // Leading spaces of an interpreter's value are no part of its file name.
  const size_t first = words[0].text.find_first_not_of(' ');
  const std::string program = first == std::string::npos ? "" : words[0].text.substr(first);
  // A caller's name must never choose the program: such a line runs nothing.
  if (words[0].callerText || program.empty()) return cmd;
  cmd.program = program;
  for (size_t i = 1; i < words.size(); ++i) cmd.args.push_back(words[i].text);
  return cmd;
}

namespace {

// The sysop's terminal for the program: the display's, else the keyboard's; -1 headless.
int SysopTerminal() {
  int fd = platform::DisplayFd();
  return fd >= 0 ? fd : platform::KeyboardFd();
}

// The run itself: the program gets the sysop's terminal (or none) as its standard descriptors,
// never the caller's line there, and the line as LineForProgram says. The terminal is left in
// its own modes for the run and taken back afterwards, to be drawn again as a whole.
void RunOnConsole(const ShellCommand& cmd) {
  platform::ProgramRun run;
  run.program = cmd.program;
  run.args = cmd.args;
  const int terminal = SysopTerminal();
  run.terminal = terminal;
  const bool stdioLine = link::LineUsesStdio();
  for (int i = 0; i < 3; ++i) {
    int fd = stdioLine ? terminal : i;
    if (i == 0 && terminal < 0) fd = -1;  // no terminal: nothing to read
    if (fd >= 0 && link::IsLineDescriptor(fd)) fd = terminal;
    run.stdFds[i] = fd;
  }
  link::LineHandover line = link::LineForProgram(cmd.keepPort);
  if (line.fd >= 0) run.inherit.push_back({line.fd, line.programFd});
  if (!line.envChange.empty()) run.env.push_back(line.envChange);
  // The caller and the sysop see everything written so far before the program has them.
  platform::RunFlushHooks();
  if (!cmd.keepPort) link::FossilDeinit();

  platform::DisplaySuspend();
  platform::KeyboardSuspend();
  platform::RunProgram(run);
  platform::KeyboardResume();
  platform::DisplayResume();
}

}  // namespace

// Runs a command line around the caller's session; see the header.
void DoorShell(std::string_view command) {
  ShellCommand cmd = ParseShellCommand(command);
  const bool wasFrozen = Lib.TimeFrozen;
  Lib.TimeFrozen = true;
  WriteExitInfo();
  sysop::DrawStatusLine(10);
  const std::string before = platform::CurrentDir();
  if (!platform::ChangeDir(Lib.StartDirRaw)) platform::RunError(platform::kPathNotFound);
  UpdateUserOn();
  // Nothing to run: the line stays as it is, with what the caller typed meanwhile.
  if (!cmd.program.empty()) RunOnConsole(cmd);
  OpenRemoteLink();
  // The run's ticks are counted now, while the time is still frozen: left for the next poll,
  // they would be taken from the caller after all.
  UpdateTicks();
  console::keys.IdleTicks = 0;
  console::keys.IdleMark = 0;
  if (!platform::ChangeDir(before)) platform::RunError(platform::kPathNotFound);
  if (Lib.ExitInfoLoaded) ReadExitInfo();
  if (!cmd.keepChat) WritableExitInfo().SetWantsChat(false);
  sysop::DrawStatusLine(uint8_t(WritableExitInfo().StatusLinePage() + 10));
  Lib.TimeFrozen = wasFrozen;
  UpdateUserOn();
  // SIGTERM or SIGHUP during the run ended the program; now that the door has its session
  // back, it ends too.
  platform::CheckPendingSignals();
}

}  // namespace bixo::door::session
