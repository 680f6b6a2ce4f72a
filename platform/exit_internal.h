#pragma once
// The end of the program as the library and its tests see it: the crash handlers' way in,
// whether the chain is installed, and the test hook that replaces leaving the process.
#include <cstdint>
#include <string>
#include <vector>

#include <bixo/platform/exit.h>

namespace bixo::platform {

// Hooks the chain into the process: atexit, signal handlers. InitDoorProgram calls it once,
// first thing in main.
void InstallEndOfProgram();
// Whether InstallEndOfProgram has run (or a test has taken over the end of the program).
bool EndOfProgramInstalled();

// The lines kept for below the screen so far (tests).
std::vector<std::string> ReportsBelowScreen();

// For the crash handlers: ends the program with run-time error code at the code address pc
// (the chain runs, the terminal is restored, the process leaves with code).
[[noreturn]] void EndThroughCrash(int code, uintptr_t pc);

// Tests: what happens after the chain has run (default: flush and leave the process). A test
// hook may throw to get back to the test; ResetEndOfProgram arms the chain again.
using TerminateHook = void (*)(int code);
void SetTerminateHook(TerminateHook hook);

// The chain and how the program ends.
struct ExitState {
  ExitProcType ExitProc = nullptr;  // head of the chain
  int ExitCode = 0;                 // the program's exit code
  bool runtimeError = false;        // ending through a run-time error
  uint16_t errorSegment = 0;        // the fault location, two 16-bit halves
  uint16_t errorOffset = 0;         // its second half
  bool ending = false;              // the chain has started
  bool endRequested = false;        // SIGHUP, SIGTERM or SIGINT asked for the end
  int endSignal = 0;                // which of them (the log names a hang-up's SIGHUP)
};
extern ExitState exitState;         // the end of the program

// The end's own state: the test hook, whether atexit is registered and running, the program's
// place in memory, the lines for below the screen.
struct EndState {
  TerminateHook hook = nullptr;
  bool atexitRegistered = false;
  bool inAtexit = false;
  uintptr_t programBase = 0;  // load address of the program file, so locations are stable
  std::vector<std::string> reports;  // lines for below the last screen
};
extern EndState endState;
// Arms the chain again after an end (tests).
void ResetEndOfProgram();

}  // namespace bixo::platform
