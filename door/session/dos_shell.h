#pragma once
// The DOS shell: another program run while the door keeps its caller -- the sysop's shell key,
// the sysop's function-key commands, a text's command code. The command line is written in
// RemoteAccess's macro notation ("*" and a letter stands for a value of the call). Around the
// run the door hands the line, the session record and the sysop's terminal to the program and
// takes them back, and the time spent is not the caller's.
//
// The program is started directly, never through a shell: the first word of the expanded line
// is the program file (used as written, no search along PATH; a relative name counts from the
// start directory), and the rest is split at its spaces into one argument per word. A macro's
// value never splits and never joins words: "*F" is always exactly one argument, whatever the
// caller's name holds, and a word that takes a caller's name cannot be the program.
#include <string>
#include <string_view>
#include <vector>

namespace bixo::door::session {

// The command line after macro expansion, split for the run.
struct ShellCommand {
  std::string line;               // the expanded line, as one text
  std::string program;            // empty: nothing to run
  std::vector<std::string> args;
  bool keepPort = false;          // *H: the door keeps the line during the run
  bool keepChat = true;           // *#: off, the caller's chat request is cleared afterwards
};

// Expands the macros of a command line and splits it (no effect on the session).
ShellCommand ParseShellCommand(std::string_view command);

// Runs a command line with the caller's session handed over around the run; the program's exit
// code is not looked at, and a program that cannot be started is not reported.
void DoorShell(std::string_view command);

// The sysop's keys around DoorShell, entered into the hot-key table after the sysop's others.
void DosShellKey();                  // Alt-J
void RunFunctionKey(int n);          // Alt-F1 .. Alt-F10: CONFIG.RA's command n (1 to 10)
void InstallShellKeys();

}  // namespace bixo::door::session
