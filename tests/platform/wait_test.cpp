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
#include "platform/signals.h"

namespace {

int flushes[2];
void FirstHook() { flushes[0] = flushes[1] + 1; }
void SecondHook() { flushes[1] = flushes[0] + 1; }

class Waiting : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetWait();
    platform::DateTime t;
    t.hour = 10;
    platform::UseFakeClock(t);
    flushes[0] = flushes[1] = 0;
  }
  void TearDown() override {
    platform::ResetWait();
    platform::UseRealClock();
  }
};

TEST_F(Waiting, FlushHooksRunInOrderOncePerHook) {
  platform::AddFlushHook(FirstHook);
  platform::AddFlushHook(SecondHook);
  platform::AddFlushHook(FirstHook);
  platform::WaitForInputOrDue();
  EXPECT_EQ(flushes[0], 1);
  EXPECT_EQ(flushes[1], 2);  // ran after the first, and the first only once
  platform::SleepMs(10);     // a plain sleep shows what was written, too
  EXPECT_EQ(flushes[0], 3);
  EXPECT_EQ(flushes[1], 4);
}

TEST_F(Waiting, FakeClockWaitIsOneTick) {
  uint32_t t = platform::BiosTicks();
  for (int i = 0; i < 5; ++i) platform::WaitForInputOrDue();
  EXPECT_EQ(platform::BiosTicks(), t + 5);
  platform::SleepMs(1000);
  EXPECT_EQ(platform::BiosTicks(), t + 5 + 18);
}

// Two layers' due times, as the hooks below report them.
int64_t dueTimes[2];
int64_t FirstDue() { return dueTimes[0]; }
int64_t SecondDue() { return dueTimes[1]; }

TEST_F(Waiting, TheWaitSleepsUntilTheEarliestDueTime) {
  EXPECT_EQ(platform::WaitTimeoutMs(), -1);  // nothing due: until input comes
  platform::AddDueHook(FirstDue);
  platform::AddDueHook(SecondDue);
  platform::AddDueHook(FirstDue);
  const int64_t nextTick = platform::MsUntilTicksAfter(platform::BiosTicks(), 1);
  ASSERT_GT(nextTick, 0);
  ASSERT_LE(nextTick, 55);
  struct { int64_t first, second, timeout; } cases[] = {
      {platform::kNotDue, platform::kNotDue, -1},
      {4998, 60000, 4998},
      {60000, 20, 20},  // below a tick, as an ESC waiting for its sequence
      {0, 500, nextTick},  // already due and not done by the loop: the next tick, no spin
      {platform::kNotDue, 1, 1},
  };
  for (auto& c : cases) {
    dueTimes[0] = c.first;
    dueTimes[1] = c.second;
    EXPECT_EQ(platform::WaitTimeoutMs(), c.timeout) << c.first << " " << c.second;
  }
}

TEST_F(Waiting, FakeWaitsCanJumpToTheDueTime) {
  platform::AddDueHook(FirstDue);
  dueTimes[0] = 4998;
  uint64_t waits = platform::WaitCount();
  uint64_t ms = platform::MonotonicMs();
  platform::SetFakeWaitsJumpToDue(true);
  platform::WaitForInputOrDue();
  EXPECT_EQ(platform::MonotonicMs() - ms, 4998u);
  dueTimes[0] = platform::kNotDue;  // nothing due: one tick, so a test never hangs
  uint32_t tick = platform::BiosTicks();
  platform::WaitForInputOrDue();
  EXPECT_EQ(platform::BiosTicks(), tick + 1);
  platform::SetFakeWaitsJumpToDue(false);
  EXPECT_EQ(platform::WaitCount() - waits, 2u);
}

// CPU time of this process in microseconds.
long CpuMicros() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec * 1000000L + ru.ru_utime.tv_usec + ru.ru_stime.tv_sec * 1000000L +
         ru.ru_stime.tv_usec;
}

TEST(RealWait, InputOnAWatchedDescriptorEndsTheWait) {
  platform::ResetWait();
  platform::UseRealClock();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  platform::WatchFd(sv[0]);
  ASSERT_EQ(write(sv[1], "x", 1), 1);
  // With input pending every wait returns at once: many waits take far less than a tick each.
  uint64_t start = platform::MonotonicMs();
  for (int i = 0; i < 100; ++i) platform::WaitForInputOrDue();
  EXPECT_LT(platform::MonotonicMs() - start, 100 * 55u / 2);
  platform::UnwatchFd(sv[0]);
  close(sv[0]);
  close(sv[1]);
  platform::ResetWait();
}

TEST(RealWait, HungUpDescriptorStillSleepsUntilTheTick) {
  platform::ResetWait();
  platform::UseRealClock();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  close(sv[1]);  // the line is gone: poll reports a hang-up at once, forever
  platform::WatchFd(sv[0]);
  // A hung-up socket is readable (EOF) for ever. It may end one wait a tick, no more: ten
  // waits pass at least four tick boundaries instead of returning at once.
  uint32_t first = platform::BiosTicks();
  long cpu = CpuMicros();
  for (int i = 0; i < 10; ++i) platform::WaitForInputOrDue();
  uint32_t last = platform::BiosTicks();
  uint32_t passed = last >= first ? last - first : last + platform::kTicksPerDay - first;
  EXPECT_GE(passed, 4u);
  EXPECT_LT(CpuMicros() - cpu, 200000);
  platform::UnwatchFd(sv[0]);
  close(sv[0]);
  platform::ResetWait();
}

int64_t DueInOneMs() { return 1; }

// A quiet look may spare the next ones for a moment, but never hides input a wait has seen
// since, and never holds across a wait that found the descriptor readable.
TEST(RealWait, AQuietLookNeverHidesInputAWaitHasSeen) {
  platform::ResetWait();
  platform::UseRealClock();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  platform::WatchFd(sv[0]);
  platform::AddDueHook(DueInOneMs);
  // Nothing to read: the wait's own poll notes the socket quiet, for kQuietForUs. Asked right
  // after the wait it is quiet; a few tries, so one preemption longer than that cannot fail it.
  bool quiet = false;
  for (int i = 0; i < 5 && !quiet; ++i) {
    platform::WaitForInputOrDue();
    quiet = platform::LookedQuietJustNow(sv[0]);
  }
  EXPECT_TRUE(quiet);
  // A byte comes: the next wait ends at once for it and forgets the quiet look.
  ASSERT_EQ(write(sv[1], "x", 1), 1);
  platform::WaitForInputOrDue();
  EXPECT_FALSE(platform::LookedQuietJustNow(sv[0]));
  // A look that found it quiet, then a wait that found it readable: not quiet.
  platform::NoteQuiet(sv[0]);
  platform::WaitForInputOrDue();
  EXPECT_FALSE(platform::LookedQuietJustNow(sv[0]));
  // Unwatched, it is forgotten.
  char c;
  ASSERT_EQ(read(sv[0], &c, 1), 1);
  platform::NoteQuiet(sv[0]);
  platform::UnwatchFd(sv[0]);
  EXPECT_FALSE(platform::LookedQuietJustNow(sv[0]));
  close(sv[0]);
  close(sv[1]);
  platform::ResetWait();
}

// A quiet look holds for kQuietForUs and not a microsecond longer: a loop that polls without
// waiting sees a key that came meanwhile at its next look after that. The times are passed in.
TEST(RealWait, AQuietLookExpires) {
  platform::ResetWait();
  platform::UseRealClock();
  const uint64_t t = platform::MonotonicUs();
  platform::NoteQuietAt(7, t);
  EXPECT_TRUE(platform::LookedQuietAt(7, t));
  EXPECT_TRUE(platform::LookedQuietAt(7, t + platform::kQuietForUs - 1));
  EXPECT_FALSE(platform::LookedQuietAt(7, t + platform::kQuietForUs));
  EXPECT_FALSE(platform::LookedQuietAt(7, t + 60'000'000));
  EXPECT_FALSE(platform::LookedQuietAt(8, t)) << "another descriptor was never looked at";
  // A later look starts the moment again.
  platform::NoteQuietAt(7, t + 5000);
  EXPECT_TRUE(platform::LookedQuietAt(7, t + 5000 + platform::kQuietForUs - 1));
  platform::ResetWait();
}

TEST_F(Waiting, WithTheFakeClockEveryLookIsMade) {
  platform::NoteQuiet(5);
  EXPECT_FALSE(platform::LookedQuietJustNow(5));
}

// Something due at every tick.
int64_t EveryTick() { return platform::MsUntilTicksAfter(platform::BiosTicks(), 1); }

TEST(RealWait, EndRequestWhileEndingDoesNotTurnWaitsIntoASpin) {
  // In a child: the handlers and the program's end state are its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::ResetWait();
    platform::UseRealClock();
    platform::InstallSignalHandlers();
    platform::AddDueHook(EveryTick);    // a loop of the exit procedures that polls
    platform::exitState.ending = true;  // the exit procedures run
    raise(SIGTERM);                     // ignored now, but its wake-up byte stays
    uint32_t first = platform::BiosTicks();
    for (int i = 0; i < 6; ++i) platform::WaitForInputOrDue();
    uint32_t last = platform::BiosTicks();
    uint32_t passed = last >= first ? last - first : last + platform::kTicksPerDay - first;
    _exit(passed >= 4 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the waits returned at once";
}

}  // namespace
