// DoorDelay: tick rounding, the plain sleep before the door starts, the midnight wrap.
#include "door/console/door_delay_internal.h"

#include <gtest/gtest.h>

#include <bixo/door/console/key_input.h>
#include "door/core/library_state_internal.h"
#include <bixo/platform/clock.h>
#include "platform/keyboard.h"
#include <bixo/platform/time_constants.h>
#include "platform/wait.h"
#include "tests/support/test_env.h"
#include "platform/clock_internal.h"

namespace {

TEST(DelayTicks, RoundsToTheNearestTickIn16Bits) {
  struct { uint16_t ms, ticks; } cases[] = {
      {0, 0}, {27, 0}, {28, 1}, {82, 1}, {83, 2}, {100, 2}, {350, 6}, {1000, 18}, {5000, 91},
      {65508, 1191}, {65509, 0}, {65535, 0},  // the sum wraps in 16 bits
  };
  for (auto& c : cases) EXPECT_EQ(bixo::door::console::DelayTicks(c.ms), c.ticks) << c.ms;
}

class DoorDelayTest : public ::testing::Test {
 protected:
  void Start(int h, int mi, int s, int hs = 0) {
    bixo::platform::DateTime t = testenv::DefaultStart();
    t.hour = h; t.minute = mi; t.second = s; t.hundredths = hs;
    testenv::ResetDoor(t);
    bixo::door::core::Lib.DoorStarted = true;
    bixo::door::core::Lib.LocalMode = true;   // no caller: the guard needs no carrier
    bixo::door::core::Lib.TimeFrozen = true;  // and a long wait uses up no minutes
  }
  // Ticks that pass during DoorDelay(ms), across midnight too.
  static uint32_t TicksOf(uint16_t ms) {
    uint32_t before = bixo::platform::BiosTicks();
    bixo::door::console::DoorDelay(ms);
    uint32_t after = bixo::platform::BiosTicks();
    return after >= before ? after - before : after + bixo::platform::kTicksPerDay - before;
  }
};

TEST_F(DoorDelayTest, WaitsWholeTicksOnceStarted) {
  Start(12, 0, 0);
  struct { uint16_t ms; uint32_t ticks; } cases[] = {
      {0, 0}, {27, 0}, {28, 1}, {100, 2}, {350, 6}, {1000, 18}, {5000, 91}, {65535, 0},
  };
  for (auto& c : cases) EXPECT_EQ(TicksOf(c.ms), c.ticks) << c.ms;
}

TEST_F(DoorDelayTest, BeforeTheDoorStartsAPlainSleep) {
  Start(12, 0, 0);
  bixo::door::core::Lib.DoorStarted = false;
  uint64_t ms = bixo::platform::MonotonicMs();
  bixo::door::console::DoorDelay(27);  // no tick rounding here
  EXPECT_EQ(bixo::platform::MonotonicMs() - ms, 27u);
}

TEST_F(DoorDelayTest, MidnightDoesNotStretchTheWait) {
  struct { int h, mi, s, hs; uint16_t ms; uint32_t ticks; } cases[] = {
      {23, 59, 59, 0, 5000, 91},    // 19 ticks before the wrap, 72 after
      {23, 59, 59, 99, 100, 2},     // on the last tick of the day
      {23, 59, 59, 50, 1000, 18},
      {23, 59, 59, 50, 65508, 1191},
  };
  for (auto& c : cases) {
    Start(c.h, c.mi, c.s, c.hs);
    uint32_t before = bixo::platform::BiosTicks();
    EXPECT_EQ(TicksOf(c.ms), c.ticks) << c.h << ":" << c.mi << ":" << c.s << "." << c.hs;
    EXPECT_LT(bixo::platform::BiosTicks(), before) << "the wait crossed midnight";
    EXPECT_EQ(bixo::platform::Now().day, 23);
  }
}

}  // namespace

namespace {

TEST_F(DoorDelayTest, KeysThatComeDuringTheWaitStayForTheCaller) {
  Start(12, 0, 0);
  bixo::platform::ScriptKeys("a\0H");
  EXPECT_EQ(TicksOf(5000), 91u);  // the key does not cut the wait short
  uint32_t t = bixo::platform::BiosTicks();
  EXPECT_EQ(bixo::door::console::DoorReadKey(), 'a');
  EXPECT_EQ(bixo::door::console::DoorReadKey(), 0);
  EXPECT_EQ(bixo::door::console::DoorReadKey(), 'H');
  EXPECT_EQ(bixo::platform::BiosTicks(), t);  // they were there already
}

TEST_F(DoorDelayTest, TheSessionGuardCanEndTheDoorInsideTheWait) {
  Start(12, 0, 0);
  bixo::door::core::Lib.LocalMode = false;  // a caller, but no carrier on the line
  uint32_t before = bixo::platform::BiosTicks();
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::console::DoorDelay(5000); }), 0);
  EXPECT_LT(bixo::platform::BiosTicks() - before, 91u);
}

}  // namespace

namespace {

// The real clock: a started door that waits five seconds with nothing happening sleeps
// through them, instead of waking at every one of their 91 ticks.
TEST(RealClockDelay, FiveSecondsWakeTheDoorAtMostThreeTimes) {
  testenv::ResetDoor();
  bixo::platform::UseRealClock();
  bixo::door::core::Lib.DoorStarted = true;
  bixo::door::core::Lib.LocalMode = true;  // the guard runs, no caller
  bixo::door::console::DoorKeyPressed();   // the guard's clock starts
  uint64_t waits = bixo::platform::WaitCount();
  uint64_t start = bixo::platform::MonotonicMs();
  bixo::door::console::DoorDelay(5000);
  uint64_t took = bixo::platform::MonotonicMs() - start;
  EXPECT_LE(bixo::platform::WaitCount() - waits, 3u);
  // 91 ticks, the first one partly gone: at least 90 whole ticks of a day / 1,573,040
  // (54.925 ms, not 55), less a millisecond for reading the clock in whole milliseconds.
  EXPECT_GE(took, 90 * bixo::platform::kMsPerDay / bixo::platform::kTicksPerDay - 1);
  testenv::ResetDoor();
}

}  // namespace
