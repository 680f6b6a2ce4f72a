#pragma once
// Waiting without spinning: block until the keyboard, a watched descriptor (the caller's line)
// or the end-request pipe has input, or until the earliest timer is due. A timer belongs to the
// module whose state it looks at (the keyboard's ESC hold, the line's checks, a running
// DoorDelay, the session guard's next minute): the module declares it once, beside that state,
// with BIXO_TIMER, and it joins the one table the wait reads; the wait itself knows nothing of
// doors. Before every wait the flush hooks run (the display, the line's transmit buffer), so
// the sysop and the caller are up to date while the door sleeps; they are no timers, as they
// are due at every wait whatever the time. With the fake clock a wait advances the clock by one
// tick instead of sleeping (or, when asked, straight to what is due).
#include <cstdint>

namespace bixo::platform {

void WatchFd(int fd);    // input on fd ends a wait
void UnwatchFd(int fd);
bool FdWatched(int fd);  // whether input on fd ends a wait now

using FlushHook = void (*)();
void AddFlushHook(FlushHook hook);  // once per hook; run in the order added
void RunFlushHooks();

// When a module next needs the program awake: milliseconds from now (0: now), or kNotDue
// (also whenever the module is idle: a door that never opened a line). Asked after the flush
// hooks, right before the program sleeps.
using DueHook = int64_t (*)();
constexpr int64_t kNotDue = INT64_MAX;

// One timer of the table the wait reads: its name and when it is due. Joins the table when
// constructed; declared once, at namespace scope, with BIXO_TIMER.
struct Timer {
  Timer(const char* name, DueHook due);
  const char* name;
  DueHook due;
  const Timer* next;
};
const Timer* FirstTimer();  // the table (each timer's next is the one after)

// Tests: a due time of a test's own, asked beside the timers; once per hook, dropped by
// ResetWait.
void AddDueHook(DueHook hook);

void ResetWait();  // tests: no watched descriptors, no hooks of their own, counters at 0

// How long the next wait may sleep: the earliest time a timer names, -1 when none names
// one. Something already due that the waiting loop leaves undone (a prompt that reads the
// keyboard alone) counts as due at the next tick, so such a loop sleeps tick by tick instead
// of spinning.
int64_t WaitTimeoutMs();

// Blocks until input or the earliest due time; also where SIGTERM/SIGHUP end the door. With
// writableFd, also until that descriptor can take bytes (output waiting for its reader).
void WaitForInputOrDue(int writableFd = -1);
// A plain local delay (flush hooks first, no polling of anything); fake clock: advances the clock.
void SleepMs(unsigned ms);

// Looks for input that can be spared. Every key poll looks at the keyboard and the line, and the
// door polls after every piece of output, so one burst of work would look many times within
// microseconds. A descriptor a look found quiet (no input, no hang-up) counts as quiet for
// kQuietForUs after, unless a wait has looked again since; a wait notes what its own poll found
// for every descriptor it watched. Real clock only: with the fake clock every look is made.
constexpr uint64_t kQuietForUs = 1000;
bool LookedQuietJustNow(int fd);  // true: a fresh look would find what the last one found
void NoteQuiet(int fd);           // a look has just found fd quiet
// The same two with the time (MonotonicUs) passed in.
bool LookedQuietAt(int fd, uint64_t nowUs);
void NoteQuietAt(int fd, uint64_t nowUs);

// The waits made so far: every one is a wake-up of the program.
uint64_t WaitCount();
// Tests: fake-clock waits move the clock straight to the earliest due time (at least one tick
// when nothing is due), as a real wait would sleep, instead of one tick per wait.
void SetFakeWaitsJumpToDue(bool on);

}  // namespace bixo::platform

// Declares the timer of a module: BIXO_TIMER(GuardDue, GuardDueMs) beside the guard's state.
#define BIXO_TIMER(name, dueFn) \
  const ::bixo::platform::Timer name##Timer_ { #name, dueFn }
