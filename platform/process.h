#pragma once
// Running another program while the door waits, as DOS's "run a program and wait" gave it.
// The program is started with fork and exec, never through a shell, so nothing in its arguments
// is interpreted. It gets the standard descriptors it is given and the descriptors it is to
// inherit under their numbers; nothing else of the door's stays open in it. It runs in a process
// group of its own: in the foreground of the given terminal when the door holds that foreground
// (so the terminal's Ctrl-C and Ctrl-Z reach it and not the door), otherwise in a session of its
// own (with the terminal as its controlling terminal when that terminal belongs to no session).
// While it runs the door only waits: for the program's end, or for an end request (SIGTERM,
// SIGHUP, SIGINT), which ends the program first -- SIGTERM to its process group, SIGKILL after a
// grace period -- and stays pending for the door to end on.
#include <string>
#include <utility>
#include <vector>

namespace bixo::platform {

constexpr unsigned kProgramGraceMs = 3000;  // from SIGTERM to SIGKILL

struct ProgramRun {
  std::string program;                     // the file to run, as given: no search along PATH
  std::vector<std::string> args;           // argv[1] onwards; argv[0] is program
  // Changes to the door's environment for the program: "NAME=value" sets, "NAME" removes.
  std::vector<std::string> env;
  // The program's standard input, output and error: a descriptor of the door, -1 for /dev/null.
  int stdFds[3] = {-1, -1, -1};
  // Descriptors the program inherits: {the door's descriptor, its number in the program}.
  std::vector<std::pair<int, int>> inherit;
  // The terminal the program runs on (its modes are put back after the run); -1: none, the
  // program then runs in a session of its own without a controlling terminal.
  int terminal = -1;
  unsigned graceMs = kProgramGraceMs;
};

struct ProgramResult {
  bool started = false;       // the program file was executed
  int status = -1;            // its exit code, or 128 + the signal that ended it
  bool endRequested = false;  // an end request came during the run and the program was ended
};

// Runs the program and waits for its end (stops are continued: the door has no job control).
ProgramResult RunProgram(const ProgramRun& run);

}  // namespace bixo::platform
