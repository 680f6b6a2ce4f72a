// Signal handlers. State: the pending end request, the window-changed flag (both
// sig_atomic_t, written only by handlers and taken by normal code), the self-pipe that wakes a
// blocked wait, and the alternate stack the crash handler runs on (a stack overflow is a crash
// too). The crash handler hands over to exit.cpp, which runs the exit chain and leaves.
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include <bixo/platform/run_errors.h>
#include "platform/module_state.h"

namespace bixo::platform {

namespace {

struct SignalState {
  bool installed = false;
  int wakePipe[2] = {-1, -1};
  volatile sig_atomic_t pendingEnd = 0;
  volatile sig_atomic_t windowChanged = 0;
};
SignalState sigs;
// What has come in is the session's; the handlers, the wake pipe and the window-change handler
// are installed once for the process.
BIXO_STATE_RESET(sigs, [] {
  ClearPendingEndSignal();
  sigs.windowChanged = 0;
});

constexpr size_t kAltStackSize = 64 * 1024;
alignas(16) char altStack[kAltStackSize];
BIXO_PROCESS_STATE(altStack);  // the crash handlers' stack, given to the kernel once

bool windowHandlerInstalled = false;
BIXO_PROCESS_STATE(windowHandlerInstalled);

// The instruction that faulted, from the saved context; the data address when unknown.
uintptr_t FaultLocation(siginfo_t* info, void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  if (uc) return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  if (uc) return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  if (uc) return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
#endif
  return reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
}

// A crash: end the program with the run-time error of the signal.
void OnCrash(int sig, siginfo_t* info, void* context) {
  EndThroughCrash(CrashErrorCode(sig, info ? info->si_code : 0), FaultLocation(info, context));
}

// An end request: remember it and wake whatever wait is blocked.
void OnEndRequest(int sig) {
  int saved = errno;
  sigs.pendingEnd = sig;
  if (sigs.wakePipe[1] >= 0) {
    char b = 1;
    ssize_t r = write(sigs.wakePipe[1], &b, 1);
    (void)r;  // a full pipe already wakes the wait
  }
  errno = saved;
}

// The terminal was resized: the display redraws at its next flush.
void OnWindowChange(int) { sigs.windowChanged = 1; }

// Reads whatever is in the self-pipe.
void DrainWakePipe() {
  if (sigs.wakePipe[0] < 0) return;
  char buf[64];
  while (read(sigs.wakePipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

// Installs every handler once: alternate stack, crash handlers, end requests, SIGWINCH, SIGPIPE.
void InstallSignalHandlers() {
  if (sigs.installed) return;
  sigs.installed = true;

  if (pipe2(sigs.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) sigs.wakePipe[0] = sigs.wakePipe[1] = -1;

  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = kAltStackSize;
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);

  struct sigaction crash {};
  crash.sa_sigaction = OnCrash;
  sigemptyset(&crash.sa_mask);
  // NODEFER: a crash inside the exit chain reaches the handler again, which then only restores
  // the terminal and leaves.
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &crash, nullptr);

  struct sigaction end {};
  end.sa_handler = OnEndRequest;
  sigemptyset(&end.sa_mask);
  // No SA_RESTART: an end request interrupts whatever system call the door is blocked in, so
  // none can outlast it.
  end.sa_flags = 0;
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaction(sig, &end, nullptr);

  InstallWindowChangeHandler();
  signal(SIGPIPE, SIG_IGN);
}

// Installs the SIGWINCH handler once.
void InstallWindowChangeHandler() {
  if (windowHandlerInstalled) return;
  windowHandlerInstalled = true;
  struct sigaction winch {};
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, nullptr);
}

// The descriptor that becomes readable when an end request arrives; -1 before installation.
int SignalWakeFd() { return sigs.wakePipe[0]; }

// Takes the pending end request, if any, and empties the self-pipe.
int TakePendingEndSignal() {
  int sig = sigs.pendingEnd;
  if (sig == 0) return 0;
  sigs.pendingEnd = 0;
  DrainWakePipe();
  return sig;
}

// Forgets a pending end request.
void ClearPendingEndSignal() {
  sigs.pendingEnd = 0;
  DrainWakePipe();
}

// True once after a SIGWINCH.
bool TakeWindowChanged() {
  if (!sigs.windowChanged) return false;
  sigs.windowChanged = 0;
  return true;
}

// The run-time error code for a crash signal and its si_code.
int CrashErrorCode(int sig, int siCode) {
  switch (sig) {
    case SIGFPE:
      switch (siCode) {
        case FPE_INTDIV: return kDivisionByZero;
        case FPE_INTOVF: return kArithmeticOverflow;
        case FPE_FLTDIV: case FPE_FLTOVF: case FPE_FLTUND: case FPE_FLTRES:
        case FPE_FLTINV: case FPE_FLTSUB: return kInvalidFloatOperation;
        default: return kDivisionByZero;
      }
    case SIGABRT: return kProgramAborted;
    default: return kGeneralProtectionFault;  // SIGSEGV, SIGBUS, SIGILL
  }
}

}  // namespace bixo::platform
