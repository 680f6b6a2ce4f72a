// The end of the program. State: exitState (the ExitProc chain and what the end is), the test
// hook that replaces leaving the process, and whether the atexit path is running. Every end --
// return from main (atexit), Halt, RunError, a crash signal, SIGHUP/SIGTERM through
// CheckPendingSignals -- goes through EndProgram, which runs the chain once, restores the
// sysop's terminal and leaves.
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/signals.h"
#include "platform/terminal_modes.h"
#include "platform/module_state.h"

namespace bixo::platform {

ExitState exitState;
BIXO_STATE_RESET(exitState, ResetEndOfProgram);

EndState endState;
// Only the test hook and the lines for below the screen are the session's: atexit is
// registered once, the program's place in memory and whether atexit runs are the process's.
BIXO_STATE_RESET(endState, [] {
  endState.hook = nullptr;
  endState.reports.clear();
});

namespace {

// How long the exit chain of a crash end may take. It may wait up to 30 s for the caller's line
// to drain before it writes the session record back, so the watchdog leaves it twice that.
constexpr unsigned kCrashEndSeconds = 60;

// Runs what is left of the chain: each procedure is taken off before it runs, and one that
// wants the chain to go on has put the previous ExitProc back.
void RunChain() {
  while (ExitProcType proc = exitState.ExitProc) {
    exitState.ExitProc = nullptr;
    proc();
  }
}

// Finds the program file's load address once (not from a signal handler: Install does it).
void FindProgramBase() {
  if (endState.programBase) return;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&InstallEndOfProgram), &info) && info.dli_fbase)
    endState.programBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
}

// Stores a code address as the two 16-bit halves of its offset in the program file.
void SetLocation(uintptr_t addr) {
  uintptr_t rel = (endState.programBase && addr >= endState.programBase) ? addr - endState.programBase : addr;
  exitState.errorSegment = static_cast<uint16_t>(rel >> 16);
  exitState.errorOffset = static_cast<uint16_t>(rel);
}

// Puts the terminal back (modes, screen, cursor), with no flush: for a crash inside the chain
// and for the watchdog, where nothing else can be trusted.
void EmergencyRestore() {
  RestoreTerminalModes();
  DisplayRestoreTerminal();
}

// The watchdog of a crash end: an exit chain that hangs (say, on a lock the crash left taken)
// must not keep the node busy for ever.
void OnWatchdog(int) {
  EmergencyRestore();
  _exit(exitState.ExitCode);
}

// The lines asked for below the door's last screen, on the sysop's terminal only.
void ShowReports() {
  for (const std::string& line : endState.reports) DisplayReportLine(line.data(), line.size());
  endState.reports.clear();
}

// The run-time error line of a run-time error end, below the door's last screen on the sysop's
// terminal: "Runtime error 216 at 0001:2345." Built in a fixed buffer, for the crash path.
void ReportRuntimeError() {
  if (!exitState.runtimeError) return;
  char line[48] = "Runtime error ";
  size_t n = 14;
  char digits[12];
  int k = 0;
  unsigned code = static_cast<unsigned>(exitState.ExitCode);
  do {
    digits[k++] = char('0' + code % 10);
    code /= 10;
  } while (code > 0 && k < 10);
  while (k > 0) line[n++] = digits[--k];
  for (char c : {' ', 'a', 't', ' '}) line[n++] = c;
  const char hex[] = "0123456789ABCDEF";
  const uint16_t halves[2] = {exitState.errorSegment, exitState.errorOffset};
  for (int i = 0; i < 2; ++i) {
    for (int shift = 12; shift >= 0; shift -= 4) line[n++] = hex[(halves[i] >> shift) & 0xF];
    line[n++] = i == 0 ? ':' : '.';
  }
  DisplayReportLine(line, n);
}

// Leaves the process (or the test hook's way) after the chain and the terminal are done.
[[noreturn]] void Leave(int code) {
  if (endState.hook && !endState.inAtexit) {
    endState.hook(code);
  }
  std::fflush(nullptr);
  if (endState.inAtexit) _exit(code);  // exit() must not run twice
  std::exit(code);
}

// The one way out: chain once, terminal back, leave with ExitCode.
[[noreturn]] void EndProgram() {
  exitState.ending = true;
  RunChain();
  DisplayClose();
  ShowReports();
  ReportRuntimeError();
  KeyboardClose();
  Leave(exitState.ExitCode);
}

// Return from main: the chain runs here, then the process ends with main's own code.
void AtExit() {
  if (exitState.ending) return;
  exitState.ending = true;
  endState.inAtexit = true;
  RunChain();
  DisplayClose();
  ShowReports();
  KeyboardClose();
  endState.inAtexit = false;
}

}  // namespace

// Hooks the chain into the process: atexit for return from main, and the signal handlers.
void InstallEndOfProgram() {
  if (!endState.atexitRegistered) {
    endState.atexitRegistered = true;
    std::atexit(AtExit);
  }
  FindProgramBase();
  InstallSignalHandlers();
}

// Whether the program's end is the chain's: InstallEndOfProgram ran, or a test took the end.
bool EndOfProgramInstalled() { return endState.atexitRegistered || endState.hook != nullptr; }

// Makes next the head of the chain, handing back the one it replaces.
ExitProcType SetExitProc(ExitProcType next) {
  const ExitProcType previous = exitState.ExitProc;
  exitState.ExitProc = next;
  return previous;
}

// Ends the program with code through the chain.
[[noreturn]] void Halt(int code) {
  exitState.ExitCode = code;
  EndProgram();
}

// Ends the program with a run-time error at the caller's address.
[[noreturn]] __attribute__((noinline)) void RunError(int code) {
  FindProgramBase();
  SetLocation(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  exitState.runtimeError = true;
  exitState.ExitCode = code;
  EndProgram();
}

// Ends the program from a crash handler: chain, terminal, _exit with the error code.
[[noreturn]] void EndThroughCrash(int code, uintptr_t pc) {
  if (exitState.ending) {
    // Crashed inside the chain or the restore: no second run, just leave usable.
    EmergencyRestore();
    _exit(exitState.runtimeError ? exitState.ExitCode : code);
  }
  exitState.ending = true;
  exitState.runtimeError = true;
  exitState.ExitCode = code;
  SetLocation(pc);
  signal(SIGALRM, OnWatchdog);
  alarm(kCrashEndSeconds);
  RunChain();
  DisplayClose();
  ReportRuntimeError();
  KeyboardClose();
  std::fflush(nullptr);
  _exit(code);
}

// Ends the program with exit code 0 when SIGHUP or SIGTERM came in, unless it is ending already.
void CheckPendingSignals() {
  if (exitState.ending) return;
  if (int sig = TakePendingEndSignal(); sig != 0) {
    exitState.endRequested = true;
    exitState.endSignal = sig;
    Halt(0);
  }
}

// Kept until the end: shown once the terminal is back, above a run-time error's line.
void ReportBelowScreen(std::string line) { endState.reports.push_back(std::move(line)); }



// Arms the chain again: no procedures, no code, no pending signal, default leaving.
void ResetEndOfProgram() {
  exitState = ExitState{};
  endState.hook = nullptr;
  endState.reports.clear();
  ClearPendingEndSignal();
}

}  // namespace bixo::platform
