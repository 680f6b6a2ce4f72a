// Waiting: flush hooks before every wait, input on a watched descriptor ends a wait, the fake
// clock moves one tick per wait, and a hung-up descriptor does not turn waits into a spin.
#include "platform/wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "platform/signals.h"
#include "platform/clock_internal.h"

namespace {

int flushes[2];
void FirstHook() { flushes[0] = flushes[1] + 1; }
void SecondHook() { flushes[1] = flushes[0] + 1; }

class Waiting : public ::testing::Test {
 protected:
  void SetUp() override {
    bixo::platform::ResetWait();
    bixo::platform::DateTime t;
    t.hour = 10;
    bixo::platform::UseFakeClock(t);
    flushes[0] = flushes[1] = 0;
  }
  void TearDown() override {
    bixo::platform::ResetWait();
    bixo::platform::UseRealClock();
  }
};

TEST_F(Waiting, FlushHooksRunInOrderOncePerHook) {
  bixo::platform::AddFlushHook(FirstHook);
  bixo::platform::AddFlushHook(SecondHook);
  bixo::platform::AddFlushHook(FirstHook);
  bixo::platform::WaitForInputOrDue();
  EXPECT_EQ(flushes[0], 1);
  EXPECT_EQ(flushes[1], 2);  // ran after the first, and the first only once
  bixo::platform::SleepMs(10);     // a plain sleep shows what was written, too
  EXPECT_EQ(flushes[0], 3);
  EXPECT_EQ(flushes[1], 4);
}

TEST_F(Waiting, FakeClockWaitIsOneTick) {
  uint32_t t = bixo::platform::BiosTicks();
  for (int i = 0; i < 5; ++i) bixo::platform::WaitForInputOrDue();
  EXPECT_EQ(bixo::platform::BiosTicks(), t + 5);
  bixo::platform::SleepMs(1000);
  EXPECT_EQ(bixo::platform::BiosTicks(), t + 5 + 18);
}

// Two layers' due times, as the hooks below report them.
int64_t dueTimes[2];
int64_t FirstDue() { return dueTimes[0]; }
int64_t SecondDue() { return dueTimes[1]; }

TEST_F(Waiting, TheWaitSleepsUntilTheEarliestDueTime) {
  EXPECT_EQ(bixo::platform::WaitTimeoutMs(), -1);  // nothing due: until input comes
  bixo::platform::AddDueHook(FirstDue);
  bixo::platform::AddDueHook(SecondDue);
  bixo::platform::AddDueHook(FirstDue);
  const int64_t nextTick = bixo::platform::MsUntilTicksAfter(bixo::platform::BiosTicks(), 1);
  ASSERT_GT(nextTick, 0);
  ASSERT_LE(nextTick, 55);
  struct { int64_t first, second, timeout; } cases[] = {
      {bixo::platform::kNotDue, bixo::platform::kNotDue, -1},
      {4998, 60000, 4998},
      {60000, 20, 20},  // below a tick, as an ESC waiting for its sequence
      {0, 500, nextTick},  // already due and not done by the loop: the next tick, no spin
      {bixo::platform::kNotDue, 1, 1},
  };
  for (auto& c : cases) {
    dueTimes[0] = c.first;
    dueTimes[1] = c.second;
    EXPECT_EQ(bixo::platform::WaitTimeoutMs(), c.timeout) << c.first << " " << c.second;
  }
}

TEST_F(Waiting, FakeWaitsCanJumpToTheDueTime) {
  bixo::platform::AddDueHook(FirstDue);
  dueTimes[0] = 4998;
  uint64_t waits = bixo::platform::WaitCount();
  uint64_t ms = bixo::platform::MonotonicMs();
  bixo::platform::SetFakeWaitsJumpToDue(true);
  bixo::platform::WaitForInputOrDue();
  EXPECT_EQ(bixo::platform::MonotonicMs() - ms, 4998u);
  dueTimes[0] = bixo::platform::kNotDue;  // nothing due: one tick, so a test never hangs
  uint32_t tick = bixo::platform::BiosTicks();
  bixo::platform::WaitForInputOrDue();
  EXPECT_EQ(bixo::platform::BiosTicks(), tick + 1);
  bixo::platform::SetFakeWaitsJumpToDue(false);
  EXPECT_EQ(bixo::platform::WaitCount() - waits, 2u);
}

// CPU time of this process in microseconds.
long CpuMicros() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec * 1000000L + ru.ru_utime.tv_usec + ru.ru_stime.tv_sec * 1000000L +
         ru.ru_stime.tv_usec;
}

TEST(RealWait, InputOnAWatchedDescriptorEndsTheWait) {
  bixo::platform::ResetWait();
  bixo::platform::UseRealClock();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  bixo::platform::WatchFd(sv[0]);
  ASSERT_EQ(write(sv[1], "x", 1), 1);
  // With input pending every wait returns at once: many waits take far less than a tick each.
  uint64_t start = bixo::platform::MonotonicMs();
  for (int i = 0; i < 100; ++i) bixo::platform::WaitForInputOrDue();
  EXPECT_LT(bixo::platform::MonotonicMs() - start, 100 * 55u / 2);
  bixo::platform::UnwatchFd(sv[0]);
  close(sv[0]);
  close(sv[1]);
  bixo::platform::ResetWait();
}

TEST(RealWait, HungUpDescriptorStillSleepsUntilTheTick) {
  bixo::platform::ResetWait();
  bixo::platform::UseRealClock();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  close(sv[1]);  // the line is gone: poll reports a hang-up at once, forever
  bixo::platform::WatchFd(sv[0]);
  // A hung-up socket is readable (EOF) for ever. It may end one wait a tick, no more: ten
  // waits pass at least four tick boundaries instead of returning at once.
  uint32_t first = bixo::platform::BiosTicks();
  long cpu = CpuMicros();
  for (int i = 0; i < 10; ++i) bixo::platform::WaitForInputOrDue();
  uint32_t last = bixo::platform::BiosTicks();
  uint32_t passed = last >= first ? last - first : last + bixo::platform::kTicksPerDay - first;
  EXPECT_GE(passed, 4u);
  EXPECT_LT(CpuMicros() - cpu, 200000);
  bixo::platform::UnwatchFd(sv[0]);
  close(sv[0]);
  bixo::platform::ResetWait();
}

int64_t DueInOneMs() { return 1; }

// A quiet look may spare the next ones for a moment, but never hides input a wait has seen
// since, and never holds across a wait that found the descriptor readable.
TEST(RealWait, AQuietLookNeverHidesInputAWaitHasSeen) {
  bixo::platform::ResetWait();
  bixo::platform::UseRealClock();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  bixo::platform::WatchFd(sv[0]);
  bixo::platform::AddDueHook(DueInOneMs);
  // Nothing to read: the wait's own poll notes the socket quiet, for kQuietForUs. Asked right
  // after the wait it is quiet; a few tries, so one preemption longer than that cannot fail it.
  bool quiet = false;
  for (int i = 0; i < 5 && !quiet; ++i) {
    bixo::platform::WaitForInputOrDue();
    quiet = bixo::platform::LookedQuietJustNow(sv[0]);
  }
  EXPECT_TRUE(quiet);
  // A byte comes: the next wait ends at once for it and forgets the quiet look.
  ASSERT_EQ(write(sv[1], "x", 1), 1);
  bixo::platform::WaitForInputOrDue();
  EXPECT_FALSE(bixo::platform::LookedQuietJustNow(sv[0]));
  // A look that found it quiet, then a wait that found it readable: not quiet.
  bixo::platform::NoteQuiet(sv[0]);
  bixo::platform::WaitForInputOrDue();
  EXPECT_FALSE(bixo::platform::LookedQuietJustNow(sv[0]));
  // Unwatched, it is forgotten.
  char c;
  ASSERT_EQ(read(sv[0], &c, 1), 1);
  bixo::platform::NoteQuiet(sv[0]);
  bixo::platform::UnwatchFd(sv[0]);
  EXPECT_FALSE(bixo::platform::LookedQuietJustNow(sv[0]));
  close(sv[0]);
  close(sv[1]);
  bixo::platform::ResetWait();
}

// A quiet look holds for kQuietForUs and not a microsecond longer: a loop that polls without
// waiting sees a key that came meanwhile at its next look after that. The times are passed in.
TEST(RealWait, AQuietLookExpires) {
  bixo::platform::ResetWait();
  bixo::platform::UseRealClock();
  const uint64_t t = bixo::platform::MonotonicUs();
  bixo::platform::NoteQuietAt(7, t);
  EXPECT_TRUE(bixo::platform::LookedQuietAt(7, t));
  EXPECT_TRUE(bixo::platform::LookedQuietAt(7, t + bixo::platform::kQuietForUs - 1));
  EXPECT_FALSE(bixo::platform::LookedQuietAt(7, t + bixo::platform::kQuietForUs));
  EXPECT_FALSE(bixo::platform::LookedQuietAt(7, t + 60'000'000));
  EXPECT_FALSE(bixo::platform::LookedQuietAt(8, t)) << "another descriptor was never looked at";
  // A later look starts the moment again.
  bixo::platform::NoteQuietAt(7, t + 5000);
  EXPECT_TRUE(bixo::platform::LookedQuietAt(7, t + 5000 + bixo::platform::kQuietForUs - 1));
  bixo::platform::ResetWait();
}

TEST_F(Waiting, WithTheFakeClockEveryLookIsMade) {
  bixo::platform::NoteQuiet(5);
  EXPECT_FALSE(bixo::platform::LookedQuietJustNow(5));
}

// Something due at every tick.
int64_t EveryTick() { return bixo::platform::MsUntilTicksAfter(bixo::platform::BiosTicks(), 1); }

TEST(RealWait, EndRequestWhileEndingDoesNotTurnWaitsIntoASpin) {
  // In a child: the handlers and the program's end state are its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bixo::platform::ResetWait();
    bixo::platform::UseRealClock();
    bixo::platform::InstallSignalHandlers();
    bixo::platform::AddDueHook(EveryTick);    // a loop of the exit procedures that polls
    bixo::platform::exitState.ending = true;  // the exit procedures run
    raise(SIGTERM);                     // ignored now, but its wake-up byte stays
    uint32_t first = bixo::platform::BiosTicks();
    for (int i = 0; i < 6; ++i) bixo::platform::WaitForInputOrDue();
    uint32_t last = bixo::platform::BiosTicks();
    uint32_t passed = last >= first ? last - first : last + bixo::platform::kTicksPerDay - first;
    _exit(passed >= 4 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the waits returned at once";
}

}  // namespace
