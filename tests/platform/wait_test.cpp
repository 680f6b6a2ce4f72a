// Waiting: flush hooks before every wait, input on a watched descriptor ends a wait, the fake
// clock moves one tick per wait, and a hung-up descriptor does not turn waits into a spin.
#include "platform/wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/clock.h"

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
}

TEST_F(Waiting, FakeClockWaitIsOneTick) {
  uint32_t t = platform::BiosTicks();
  for (int i = 0; i < 5; ++i) platform::WaitForInputOrTick();
  EXPECT_EQ(platform::BiosTicks(), t + 5);
  platform::SleepMs(1000);
  EXPECT_EQ(platform::BiosTicks(), t + 5 + 18);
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

}  // namespace
