// The timed lock wait. State: whether the interrupting signal's handler is installed (once, and
// kept: a signal still on its way after the timer is gone must find a handler that does
// nothing). The timer is a POSIX timer aimed at the calling thread; it first fires at the
// deadline and then every millisecond, so a signal that arrives just before flock() is entered
// cannot leave the call blocked for good: the next one interrupts it.
#include "platform/lock_wait.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/module_state.h"
#include "platform/wait.h"
#include "platform/clock_internal.h"

#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace bixo::platform {

namespace {

bool handlerInstalled = false;
BIXO_PROCESS_STATE(handlerInstalled);  // a signal handler, installed once for the process

// The signal that ends a blocked flock(): a real-time one of the program's own.
int LockSignal() { return SIGRTMIN; }

// Does nothing: its only work is to make the blocked call return EINTR.
void OnLockTimer(int) {}

// Installs the handler without SA_RESTART, so the interrupted flock() returns.
void InstallHandler() {
  if (handlerInstalled) return;
  struct sigaction sa {};
  sa.sa_handler = OnLockTimer;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(LockSignal(), &sa, nullptr);
  handlerInstalled = true;
}

// One try without waiting; EINTR is tried again.
bool TryLock(int fd, int lock) {
  for (;;) {
    if (flock(fd, lock | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Takes back a signal of the timer that was sent but not yet handled, so none reaches a later
// system call of the program as a stray EINTR.
void DrainLockSignal() {
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, LockSignal());
  sigprocmask(SIG_BLOCK, &set, &old);
  timespec none{0, 0};
  while (sigtimedwait(&set, nullptr, &none) > 0) {
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A timer aimed at this thread that first fires us microseconds from now, then every
// millisecond; false when none can be had.
bool ArmTimer(timer_t& timer, uint64_t us) {
  sigevent ev{};
  ev.sigev_notify = SIGEV_THREAD_ID;
  ev.sigev_signo = LockSignal();
  ev.sigev_notify_thread_id = static_cast<pid_t>(syscall(SYS_gettid));
  if (timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0) return false;
  itimerspec when{};
  if (us == 0) us = 1;
  when.it_value.tv_sec = static_cast<time_t>(us / 1000000);
  when.it_value.tv_nsec = static_cast<long>(us % 1000000) * 1000L;
  when.it_interval.tv_nsec = 1000000L;
  if (timer_settime(timer, 0, &when, nullptr) == 0) return true;
  int e = errno;
  timer_delete(timer);
  errno = e;
  return false;
}

// Stops the timer and takes back what it may still have sent.
void Disarm(timer_t timer) {
  timer_delete(timer);
  DrainLockSignal();
}

}  // namespace

// A try, then blocking in flock() until the lock is ours or the deadline's signal comes. The
// timer is gone before anything else runs, an end request's exit included.
bool WaitForLock(int fd, int lock, uint32_t ms) {
  if (TryLock(fd, lock)) return true;
  if (errno != EWOULDBLOCK || ms == 0) return false;
  // As before every wait: the sysop and the caller see what was written before the pause.
  RunFlushHooks();
  if (FakeClockActive()) {
    AdvanceFakeClockMs(ms);
    return TryLock(fd, lock);
  }
  InstallHandler();
  const uint64_t deadline = MonotonicUs() + uint64_t(ms) * 1000;
  for (;;) {
    uint64_t now = MonotonicUs();
    // The holder may have let go at the very moment the deadline came.
    if (now >= deadline) return TryLock(fd, lock);
    timer_t timer;
    if (!ArmTimer(timer, deadline - now)) return false;
    int got = flock(fd, lock);
    int err = errno;
    Disarm(timer);
    if (got == 0) return true;
    if (err != EINTR) {
      errno = err;
      return false;
    }
    CheckPendingSignals();
  }
}

}  // namespace bixo::platform
