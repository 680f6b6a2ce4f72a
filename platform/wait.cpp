// Waiting. The state is the set of watched descriptors (the caller's line), the flush hooks
// (display, transmit buffer), the due hooks (what the layers above will need to do, and when)
// and the count of waits. A wait runs the flush hooks, asks the due hooks for the earliest time,
// then sleeps in ppoll() on the keyboard, the watched descriptors and the signal wake-up until
// input comes or that time has come. SIGTERM/SIGHUP make the wake-up readable; the
// pending-signal check right after ends the door.
#include "platform/wait.h"

#include <poll.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "platform/keyboard.h"
#include "platform/module_state.h"
#include "platform/clock_internal.h"

namespace bixo::platform {

namespace {

struct WaitState {
  std::vector<int> fds;
  std::vector<FlushHook> hooks;
  std::vector<DueHook> dueHooks;
  // Descriptors that reported a hang-up or an error: left out of the waits until the tick
  // count moves on, so a dead line (readable at EOF forever) wakes us at most once a tick.
  std::vector<int> hungFds;
  uint32_t hungTick = 0;
  uint64_t waits = 0;
  bool fakeJumps = false;
  // Descriptors found quiet, and when (steady clock, microseconds).
  struct Quiet {
    int fd;
    uint64_t atUs;
  };
  std::vector<Quiet> quiet;
};

WaitState waitState;
BIXO_STATE_RESET(waitState, ResetWait);

// The timer table: a chain through the timers, built while the program initialises (the head
// is constant-initialised, so it is there before any timer joins). The program's, not a
// session's: a timer of an idle module is simply not due.
const Timer* timers = nullptr;
BIXO_PROCESS_STATE(timers);

// The descriptors of one poll. Keeps its room from wait to wait, and is never destroyed: the
// exit chain may wait after the program's statics are gone.
std::vector<pollfd>* const pollFds = new std::vector<pollfd>;
BIXO_PROCESS_STATE(pollFds);

// Milliseconds until the tick count next changes; exact on the fake clock as well.
int64_t MsToNextTick() { return MsUntilTicksAfter(BiosTicks(), 1); }

}  // namespace

// Joins the front of the timer table.
Timer::Timer(const char* n, DueHook d) : name(n), due(d), next(timers) { timers = this; }

const Timer* FirstTimer() { return timers; }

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
  std::erase_if(waitState.quiet, [fd](const WaitState::Quiet& q) { return q.fd == fd; });
}

// Whether a look at fd less than kQuietForUs ago found it quiet.
bool LookedQuietJustNow(int fd) { return LookedQuietAt(fd, MonotonicUs()); }

// Whether a look at fd less than kQuietForUs before nowUs found it quiet.
bool LookedQuietAt(int fd, uint64_t nowUs) {
  if (FakeClockActive()) return false;
  for (const WaitState::Quiet& q : waitState.quiet)
    if (q.fd == fd) return nowUs - q.atUs < kQuietForUs;
  return false;
}

// Remembers that a look has just found fd quiet.
void NoteQuiet(int fd) { NoteQuietAt(fd, MonotonicUs()); }

// Remembers that a look at nowUs found fd quiet.
void NoteQuietAt(int fd, uint64_t now) {
  if (fd < 0 || FakeClockActive()) return;
  for (WaitState::Quiet& q : waitState.quiet)
    if (q.fd == fd) {
      q.atUs = now;
      return;
    }
  waitState.quiet.push_back({fd, now});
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

// Adds a hook that says when something is next due (once per hook).
void AddDueHook(DueHook hook) {
  if (!hook) return;
  for (DueHook h : waitState.dueHooks)
    if (h == hook) return;
  waitState.dueHooks.push_back(hook);
}

// Forgets the watched descriptors, the hooks and the counters (tests).
void ResetWait() {
  waitState = WaitState{};
}

// The earliest due time of the timers and the tests' own hooks, from now; something overdue
// waits for the next tick.
int64_t WaitTimeoutMs() {
  int64_t earliest = kNotDue;
  for (const Timer* t = timers; t; t = t->next) {
    int64_t due = t->due();
    if (due < earliest) earliest = due;
  }
  for (size_t i = 0; i < waitState.dueHooks.size(); ++i) {
    int64_t due = waitState.dueHooks[i]();
    if (due < earliest) earliest = due;
  }
  if (!waitState.hungFds.empty()) earliest = 0;  // they are watched again at the next tick
  if (earliest == kNotDue) return -1;
  // Due already, yet the loop that waits did not do it: nothing it waits for can change before
  // the tick count does.
  if (earliest <= 0) return MsToNextTick();
  return earliest;
}

// Flushes, then blocks until the keyboard or a watched descriptor has input (or writableFd has
// room) or the earliest due time has come. With the fake clock it only looks (no blocking) and moves the clock on by one
// tick, or to the due time when the test asked for that (input does not cut that short).
void WaitForInputOrDue(int writableFd) {
  RunFlushHooks();
  CheckPendingSignals();
  ++waitState.waits;
  uint32_t tick = BiosTicks();
  if (tick != waitState.hungTick) waitState.hungFds.clear();
  int64_t timeout = WaitTimeoutMs();
  // Kept from wait to wait (a wait inside a flush hook is over before this one fills it), and
  // never destroyed: the exit chain may wait after the static objects are gone.
  std::vector<pollfd>& fds = *pollFds;
  fds.clear();
  auto add = [&](int fd, short events = POLLIN) {
    if (fd < 0) return;
    for (int q : waitState.hungFds)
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
  // The due times count whole milliseconds from the clock's current one: sleeping to the end of
  // that count wakes on the millisecond a tick begins, not up to one later.
  timespec sleep{};
  timespec* until = nullptr;
  if (fake) {
    until = &sleep;
  } else if (timeout >= 0) {
    const int64_t day = static_cast<int64_t>(kMsPerDay);
    const int64_t ms = timeout < day ? timeout : day;  // a wait of a day at most
    int64_t ns = ms * 1000000 - NsIntoMs();
    if (ns < 0) ns = 0;
    sleep.tv_sec = static_cast<time_t>(ns / 1000000000);
    sleep.tv_nsec = static_cast<long>(ns % 1000000000);
    until = &sleep;
  }
  // EINTR (a signal) just ends the wait; the check below acts on it.
  int ready = ppoll(fds.data(), fds.size(), until, nullptr);
  // What this look found replaces what earlier ones did.
  waitState.quiet.clear();
  if (ready >= 0) {
    for (const pollfd& p : fds) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        waitState.hungFds.push_back(p.fd);
        waitState.hungTick = tick;
      }
      if (p.revents == 0 && (p.events & POLLIN)) NoteQuiet(p.fd);
    }
  }
  if (fake) {
    if (waitState.fakeJumps && timeout > 0)
      AdvanceFakeClockMs(static_cast<uint64_t>(timeout));
    else
      AdvanceFakeClock(1);
  }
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

uint64_t WaitCount() { return waitState.waits; }

void SetFakeWaitsJumpToDue(bool on) { waitState.fakeJumps = on; }

}  // namespace bixo::platform
