#pragma once
// The process's signal handlers, kept apart from what the end of the program does with them.
// Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) run on an alternate stack and end the
// program with a run-time error at once. End requests (SIGHUP, SIGTERM, SIGINT) only set a flag
// and write a byte into a self-pipe, so a wait that polls SignalWakeFd() wakes up; the program
// then ends from normal code through CheckPendingSignals. SIGWINCH only sets a flag. SIGPIPE is
// ignored: a line that went away must never kill the door.
#include <cstdint>

namespace bixo::platform {

// Installs all handlers and creates the self-pipe; safe to call more than once.
void InstallSignalHandlers();
// The end-request signal that arrived (SIGHUP, SIGTERM, SIGINT), or 0; clears it and the pipe.
int TakePendingEndSignal();
// Forgets a pending end request (tests).
void ClearPendingEndSignal();
// Installs only the SIGWINCH handler (the display needs it without the rest).
void InstallWindowChangeHandler();
// True once after the terminal's size changed.
bool TakeWindowChanged();

// The classic run-time error code of a crash signal (216 protection fault, 200 division by
// zero, 207 invalid floating point operation, 215 arithmetic overflow, 217 abort).
int CrashErrorCode(int sig, int siCode);

}  // namespace bixo::platform
