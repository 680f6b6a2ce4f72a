// Waiting: flush hooks before every wait, input on a watched descriptor ends a wait, the fake
// clock moves one tick per wait, and a hung-up descriptor does not turn waits into a spin.
#include "platform/wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/exit.h"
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
  platform::WaitForInputOrTick();
  EXPECT_EQ(flushes[0], 1);
  EXPECT_EQ(flushes[1], 2);  // ran after the first, and the first only once
  platform::SleepMs(10);     // a plain sleep shows what was written, too
  EXPECT_EQ(flushes[0], 3);
  EXPECT_EQ(flushes[1], 4);
}

TEST_F(Waiting, FakeClockWaitIsOneTick) {
  uint32_t t = platform::BiosTicks();
  for (int i = 0; i < 5; ++i) platform::WaitForInputOrTick();
  EXPECT_EQ(platform::BiosTicks(), t + 5);
  platform::SleepMs(1000);
  EXPECT_EQ(platform::BiosTicks(), t + 5 + 18);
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
  for (int i = 0; i < 100; ++i) platform::WaitForInputOrTick();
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
  for (int i = 0; i < 10; ++i) platform::WaitForInputOrTick();
  uint32_t last = platform::BiosTicks();
  uint32_t passed = last >= first ? last - first : last + platform::kTicksPerDay - first;
  EXPECT_GE(passed, 4u);
  EXPECT_LT(CpuMicros() - cpu, 200000);
  platform::UnwatchFd(sv[0]);
  close(sv[0]);
  platform::ResetWait();
}

TEST(RealWait, EndRequestWhileEndingDoesNotTurnWaitsIntoASpin) {
  // In a child: the handlers and the program's end state are its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::ResetWait();
    platform::UseRealClock();
    platform::InstallSignalHandlers();
    platform::exitState.ending = true;  // the exit procedures run
    raise(SIGTERM);                     // ignored now, but its wake-up byte stays
    uint32_t first = platform::BiosTicks();
    for (int i = 0; i < 6; ++i) platform::WaitForInputOrTick();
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
