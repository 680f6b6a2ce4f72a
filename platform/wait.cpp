// Waiting. The state is the set of watched descriptors (the caller's line) and the flush hooks
// (display, transmit buffer). A wait runs the hooks, then sleeps in poll() on the keyboard, the
// watched descriptors and the signal wake-up until input comes or the next timer tick is due.
// SIGTERM/SIGHUP make the wake-up readable; the pending-signal check right after ends the door.
#include "platform/wait.h"

#include <poll.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/keyboard.h"

namespace platform {

namespace {

struct WaitState {
  std::vector<int> fds;
  std::vector<FlushHook> hooks;
  // Descriptors that reported a hang-up or an error: left out of the waits until the tick
  // count moves on, so a dead line (readable at EOF forever) wakes us at most once a tick.
  std::vector<int> quietFds;
  uint32_t quietTick = 0;
};

WaitState waitState;

}  // namespace

// Makes input on fd end a wait.
void WatchFd(int fd) {
  if (fd < 0) return;
  for (int f : waitState.fds)
    if (f == fd) return;
  waitState.fds.push_back(fd);
}

// Stops watching fd.
void UnwatchFd(int fd) {
  std::erase(waitState.fds, fd);
}

// Whether fd is among the watched descriptors.
bool FdWatched(int fd) {
  for (int f : waitState.fds)
    if (f == fd) return true;
  return false;
}

// Adds a hook that runs before every wait (once per hook).
void AddFlushHook(FlushHook hook) {
  if (!hook) return;
  for (FlushHook h : waitState.hooks)
    if (h == hook) return;
  waitState.hooks.push_back(hook);
}

// Runs the flush hooks in the order they were added.
void RunFlushHooks() {
  // A hook may add another; index so that growth is safe.
  for (size_t i = 0; i < waitState.hooks.size(); ++i) waitState.hooks[i]();
}

// Forgets the watched descriptors and the flush hooks (tests).
void ResetWait() {
  waitState = WaitState{};
}

// Flushes, then blocks until the keyboard or a watched descriptor has input or the next tick is
// due. With the fake clock it only looks (no blocking) and moves the clock on by one tick.
void WaitForInputOrTick(int writableFd) {
  RunFlushHooks();
  CheckPendingSignals();
  uint32_t tick = BiosTicks();
  if (tick != waitState.quietTick) waitState.quietFds.clear();
  std::vector<pollfd> fds;
  auto add = [&](int fd, short events = POLLIN) {
    if (fd < 0) return;
    for (int q : waitState.quietFds)
      if (q == fd) return;
    for (pollfd& p : fds)
      if (p.fd == fd) {
        p.events |= events;
        return;
      }
    fds.push_back({fd, events, 0});
  };
  // Once the program is ending, an end request is ignored and its wake-up byte stays unread:
  // polling it then would turn every wait of the exit procedures into a spin.
  if (!exitState.ending) add(SignalWakeFd());
  add(KeyboardFd());
  for (int fd : waitState.fds) add(fd);
  add(writableFd, POLLOUT);
  bool fake = FakeClockActive();
  // EINTR (a signal) just ends the wait; the check below acts on it.
  int ready = poll(fds.data(), fds.size(), fake ? 0 : static_cast<int>(MsUntilNextTick()));
  if (ready > 0) {
    for (const pollfd& p : fds) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        waitState.quietFds.push_back(p.fd);
        waitState.quietTick = tick;
      }
    }
  }
  if (fake) AdvanceFakeClock(1);
  CheckPendingSignals();
}

// Sleeps ms milliseconds (fake clock: advances it), with the display and the line brought up to
// date first so that what was written shows during the pause. A signal that ends the door ends
// the sleep.
void SleepMs(unsigned ms) {
  RunFlushHooks();
  if (FakeClockActive()) {
    AdvanceFakeClockMs(ms);
    return;
  }
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) {
    CheckPendingSignals();
    req = rem;
  }
}

}  // namespace platform
