#pragma once
// The end of the program, as the run-time library gave it: one ExitProc chain that every end
// runs exactly once -- return from main, Halt from anywhere, a run-time error (a failed file
// operation or a crash signal: SIGSEGV, SIGBUS, SIGFPE, SIGILL, abort), SIGHUP and SIGTERM.
// An exit procedure that wants the chain to go on puts the previous ExitProc back first.
// After the chain the sysop's terminal is restored (DisplayClose, KeyboardClose), then the
// process leaves with ExitCode. Crash signals give the classic run-time
// errors: 216 protection fault (SIGSEGV, SIGBUS, SIGILL), 200 division by zero, 215 arithmetic
// overflow, 207 invalid floating point operation, 217 abort; their location is the faulting
// instruction. Locations are offsets in the program file, split into two 16-bit halves.
// SIGINT (only possible without a terminal in raw mode) ends the door like SIGTERM.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <vector>

namespace bixo::platform {

// An exit procedure of the chain.
using ExitProcType = void (*)();

// Makes next the head of the chain and returns the procedure it replaces. A door's exit
// procedure keeps that one and, when it runs, puts it back first (SetExitProc(previous)) so the
// chain goes on.
ExitProcType SetExitProc(ExitProcType next);

// Ends the program with code: runs the chain, restores the terminal, exits.
[[noreturn]] void Halt(int code = 0);
// Ends the program with a run-time error code (location: the caller's address).
[[noreturn]] void RunError(int code);

// A line for the sysop's terminal below the door's last screen, shown when the program ends
// (nothing of it reaches a caller's line).
void ReportBelowScreen(std::string line);
// SIGHUP or SIGTERM arrived: end through the chain with exit code 0. Called by waits and polls.
// Does nothing while the chain runs (an exit procedure may wait, for example for the line to
// drain).
void CheckPendingSignals();

// Becomes readable when SIGHUP or SIGTERM arrives (-1 before InstallEndOfProgram). A blocking
// wait polls it beside its other descriptors (POLLIN) and calls CheckPendingSignals when it
// wakes; CheckPendingSignals empties it.
int SignalWakeFd();

}  // namespace bixo::platform
