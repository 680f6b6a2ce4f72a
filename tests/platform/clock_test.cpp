// The tick clock: ticks from the time of day, the fake clock's agreement between ticks, time
// and date, and its crossing of midnight.
#include <bixo/platform/clock.h>

#include <gtest/gtest.h>

#include <ctime>
#include "platform/clock_internal.h"

namespace {

bixo::platform::DateTime At(int y, int mo, int d, int dow, int h, int mi, int s, int hs = 0) {
  bixo::platform::DateTime t;
  t.year = y; t.month = mo; t.day = d; t.dayOfWeek = dow;
  t.hour = h; t.minute = mi; t.second = s; t.hundredths = hs;
  return t;
}

class FakeClock : public ::testing::Test {
 protected:
  void TearDown() override { bixo::platform::UseRealClock(); }
};

TEST_F(FakeClock, TicksFromTimeOfDay) {
  struct { int h, mi, s; uint32_t ticks; } cases[] = {
      {0, 0, 0, 0},
      {0, 0, 1, 18},          // 18.2065 ticks a second
      {0, 1, 0, 1092},        // 1092 ticks make a minute
      {1, 0, 0, 65543},
      {12, 0, 0, 786520},     // half of 1,573,040
      {23, 59, 59, 1573021},
  };
  for (auto& c : cases) {
    bixo::platform::UseFakeClock(At(2026, 12, 22, 2, c.h, c.mi, c.s));
    EXPECT_EQ(bixo::platform::BiosTicks(), c.ticks) << c.h << ":" << c.mi << ":" << c.s;
  }
}

TEST_F(FakeClock, StandsStillUntilAdvanced) {
  bixo::platform::UseFakeClock(At(2026, 12, 22, 2, 12, 0, 0));
  EXPECT_TRUE(bixo::platform::FakeClockActive());
  EXPECT_EQ(bixo::platform::BiosTicks(), bixo::platform::BiosTicks());
  uint64_t ms = bixo::platform::MonotonicMs();
  bixo::platform::AdvanceFakeClock(18);
  EXPECT_EQ(bixo::platform::BiosTicks(), 786520u + 18);
  EXPECT_EQ(bixo::platform::Now().second, 0);  // 18 ticks are 0.989 s
  EXPECT_EQ(bixo::platform::Now().hundredths, 98);
  EXPECT_EQ(bixo::platform::MonotonicMs() - ms, 989u);
  bixo::platform::AdvanceFakeClockMs(11);
  EXPECT_EQ(bixo::platform::Now().second, 1);
  EXPECT_EQ(bixo::platform::BiosTicks(), 786520u + 18);  // 1.000 s is still tick 18
  bixo::platform::AdvanceFakeClockMs(43);  // tick 19 begins at 1.044 s
  EXPECT_EQ(bixo::platform::BiosTicks(), 786520u + 18);
  bixo::platform::AdvanceFakeClockMs(1);
  EXPECT_EQ(bixo::platform::BiosTicks(), 786520u + 19);
}

TEST_F(FakeClock, EveryAdvanceMovesTheCountByItsTicks) {
  bixo::platform::UseFakeClock(At(2026, 12, 22, 2, 7, 13, 29, 37));
  for (uint32_t step : {1u, 2u, 3u, 7u, 18u, 91u, 1092u, 65543u}) {
    uint32_t before = bixo::platform::BiosTicks();
    bixo::platform::AdvanceFakeClock(step);
    EXPECT_EQ(bixo::platform::BiosTicks(), before + step) << step;
  }
}

TEST_F(FakeClock, MidnightIntoTheNextDay) {
  struct { bixo::platform::DateTime start; uint32_t advance; int y, mo, d, dow; uint32_t ticks; } cases[] = {
      {At(2026, 12, 22, 2, 23, 59, 59), 91, 2026, 12, 23, 3, 1573021 + 91 - 1573040},
      {At(2026, 12, 31, 4, 23, 59, 59), 19, 2027, 1, 1, 5, 0},
      {At(2028, 2, 28, 1, 23, 59, 59), 19, 2028, 2, 29, 2, 0},   // leap year
      {At(2027, 2, 28, 0, 23, 59, 59), 19, 2027, 3, 1, 1, 0},
      {At(2026, 12, 26, 6, 12, 0, 0), 1573040, 2026, 12, 27, 0, 786520},  // Saturday to Sunday
      {At(2026, 12, 22, 2, 0, 0, 0), 3 * 1573040, 2026, 12, 25, 5, 0},
  };
  for (auto& c : cases) {
    bixo::platform::UseFakeClock(c.start);
    bixo::platform::AdvanceFakeClock(c.advance);
    bixo::platform::DateTime t = bixo::platform::Now();
    EXPECT_EQ(t.year, c.y);
    EXPECT_EQ(t.month, c.mo);
    EXPECT_EQ(t.day, c.d);
    EXPECT_EQ(t.dayOfWeek, c.dow);
    EXPECT_EQ(bixo::platform::BiosTicks(), c.ticks);
    EXPECT_LT(bixo::platform::BiosTicks(), bixo::platform::kTicksPerDay);
  }
}

TEST_F(FakeClock, LastTickOfTheDayIsBelowTheWrap) {
  bixo::platform::UseFakeClock(At(2026, 12, 22, 2, 23, 59, 59, 99));
  EXPECT_EQ(bixo::platform::BiosTicks(), bixo::platform::kTicksPerDay - 1);
  bixo::platform::AdvanceFakeClockMs(10);
  EXPECT_EQ(bixo::platform::BiosTicks(), 0u);
  EXPECT_EQ(bixo::platform::Now().day, 23);
  EXPECT_EQ(bixo::platform::Now().hour, 0);
}

// Ticks counted from an earlier reading as the waits count them: across midnight when the
// count went back below the reading.
uint32_t TicksSince(uint32_t from) {
  uint32_t now = bixo::platform::BiosTicks();
  return now >= from ? now - from : now + bixo::platform::kTicksPerDay - from;
}

TEST_F(FakeClock, MsUntilTicksAfterEndsOnTheTickItNames) {
  struct { int h, mi, s, hs; int32_t fromBack; uint32_t ticks; } cases[] = {
      {12, 0, 0, 0, 0, 1},       // the next tick
      {12, 0, 0, 0, 0, 91},      // a five-second delay
      {12, 0, 0, 50, 3, 6},      // a reading from three ticks ago: three to go
      {23, 59, 59, 99, 0, 2},    // from the last tick of the day into the next
      {0, 0, 0, 10, 10, 12},     // the reading came before midnight
      {12, 0, 0, 0, 0, 1092},    // a minute of ticks
  };
  for (auto& c : cases) {
    bixo::platform::UseFakeClock(At(2026, 12, 22, 2, c.h, c.mi, c.s, c.hs));
    uint32_t now = bixo::platform::BiosTicks();
    uint32_t from = (now + bixo::platform::kTicksPerDay - uint32_t(c.fromBack)) % bixo::platform::kTicksPerDay;
    int64_t ms = bixo::platform::MsUntilTicksAfter(from, c.ticks);
    ASSERT_GT(ms, 0) << c.h << ":" << c.mi << ":" << c.s << "." << c.hs;
    bixo::platform::AdvanceFakeClockMs(uint64_t(ms - 1));
    EXPECT_LT(TicksSince(from), c.ticks) << "a millisecond early is too early";
    bixo::platform::AdvanceFakeClockMs(1);
    EXPECT_EQ(TicksSince(from), c.ticks) << c.h << ":" << c.mi << ":" << c.s << "." << c.hs;
    EXPECT_EQ(bixo::platform::MsUntilTicksAfter(from, c.ticks), 0);  // come: due now
  }
}

TEST(RealClock, AgreesWithLocalTime) {
  bixo::platform::UseRealClock();
  EXPECT_FALSE(bixo::platform::FakeClockActive());
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The same clock Now() reads: time() may run a little behind it (a coarse clock), which
    // would put a second boundary between them unseen.
    timespec a{}, b{};
    clock_gettime(CLOCK_REALTIME, &a);
    bixo::platform::DateTime now = bixo::platform::Now();
    uint32_t ticks = bixo::platform::BiosTicks();
    clock_gettime(CLOCK_REALTIME, &b);
    if (b.tv_sec != a.tv_sec) continue;  // a second boundary in between: look again
    time_t before = a.tv_sec;
    tm lt{};
    localtime_r(&before, &lt);
    EXPECT_EQ(now.year, lt.tm_year + 1900);
    EXPECT_EQ(now.month, lt.tm_mon + 1);
    EXPECT_EQ(now.day, lt.tm_mday);
    EXPECT_EQ(now.dayOfWeek, lt.tm_wday);
    EXPECT_EQ(now.hour * 3600 + now.minute * 60 + now.second,
              lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec);
    uint32_t secs = static_cast<uint32_t>(lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec);
    EXPECT_GE(ticks, secs * 1573040ull / 86400);
    EXPECT_LE(ticks, (secs + 1) * 1573040ull / 86400);
    unsigned next = bixo::platform::MsUntilNextTick();
    EXPECT_GE(next, 1u);
    EXPECT_LE(next, 55u);
    break;
  }
  uint64_t a = bixo::platform::MonotonicMs();
  EXPECT_LE(a, bixo::platform::MonotonicMs());
}

}  // namespace
