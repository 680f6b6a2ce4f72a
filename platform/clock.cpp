// The tick clock. Real: local time of day turned into 18.2 Hz ticks since midnight
// (seconds x 1,573,040 / 86,400), date and time from localtime, a steady clock for intervals.
// Fake: one count of milliseconds since the start day's midnight; the date, the time of day,
// the ticks and the steady clock are all derived from it, so they always agree.
#include <bixo/platform/clock.h>
#include "platform/module_state.h"

#include <ctime>
#include "platform/clock_internal.h"

namespace bixo::platform {

ClockState clockState;
BIXO_STATE(clockState);  // the real clock

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The tick of a time of day in milliseconds (always below kTicksPerDay).
uint32_t TickOfMs(uint64_t msOfDay) {
  return static_cast<uint32_t>(msOfDay * kTicksPerDay / kMsPerDay);
}

// The first millisecond of the day at which the tick count reaches tick.
uint64_t MsOfTick(uint64_t tick) { return (tick * kMsPerDay + kTicksPerDay - 1) / kTicksPerDay; }

namespace {

// The local time of the last second RealNow broke down: a cache of the real clock, right
// whatever else runs, so it belongs to the process.
struct RealTimeCache {
  time_t secs = -1;
  tm local{};
};
RealTimeCache realTime;
BIXO_PROCESS_STATE(realTime);

// The date of a count of days since 1970-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The real local time: broken down, plus the milliseconds since local midnight.
DateTime RealNow(uint64_t* msOfDay) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The clock is read many times a wake-up; the local time of one second is worked out once.
  time_t secs = ts.tv_sec;
  if (secs != realTime.secs) {
    localtime_r(&secs, &realTime.local);
    realTime.secs = secs;
  }
  const tm& lt = realTime.local;
  DateTime t;
  t.year = lt.tm_year + 1900;
  t.month = lt.tm_mon + 1;
  t.day = lt.tm_mday;
  t.dayOfWeek = lt.tm_wday;
  t.hour = lt.tm_hour;
  t.minute = lt.tm_min;
  t.second = lt.tm_sec > 59 ? 59 : lt.tm_sec;  // a leap second stays within the minute
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  if (msOfDay)
    *msOfDay = (static_cast<uint64_t>(t.hour) * 3600 + t.minute * 60 + t.second) * 1000 +
               static_cast<uint64_t>(ts.tv_nsec / 1000000);
  return t;
}

}  // namespace

// Ticks of the 18.2 Hz timer since local midnight.
uint32_t BiosTicks() {
  uint64_t msOfDay = 0;
  if (clockState.fake) {
    msOfDay = clockState.ms % kMsPerDay;
  } else {
    RealNow(&msOfDay);
  }
  return TickOfMs(msOfDay);
}

// The local date and time of day.
DateTime Now() {
  if (!clockState.fake) return RealNow(nullptr);
  uint64_t days = clockState.ms / kMsPerDay;
  uint64_t msOfDay = clockState.ms % kMsPerDay;
  DateTime t;
  CivilFromDays(clockState.startDays + static_cast<int64_t>(days), t.year, t.month, t.day);
  t.dayOfWeek = static_cast<int>((clockState.startDay.dayOfWeek + days) % 7);
  t.hour = static_cast<int>(msOfDay / 3600000);
  t.minute = static_cast<int>(msOfDay / 60000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.hundredths = static_cast<int>(msOfDay / 10 % 100);
  return t;
}

// Microseconds of the steady clock; with the fake clock, its milliseconds times 1,000.
uint64_t MonotonicUs() {
  if (clockState.fake) return clockState.ms * 1000;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec / 1000);
}

// Milliseconds of a steady clock; with the fake clock, the fake time since its start day.
uint64_t MonotonicMs() { return MonotonicUs() / 1000; }

// Milliseconds until the next tick begins (rounded up, at least 1); 0 with the fake clock.
unsigned MsUntilNextTick() {
  if (clockState.fake) return 0;
  uint64_t msOfDay = 0;
  RealNow(&msOfDay);
  uint64_t next = MsOfTick(static_cast<uint64_t>(TickOfMs(msOfDay)) + 1);
  uint64_t wait = next > msOfDay ? next - msOfDay : 1;
  return static_cast<unsigned>(wait > 55 ? 55 : wait);
}

// Nanoseconds since the real clock's current millisecond began.
uint32_t NsIntoMs() {
  if (clockState.fake) return 0;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint32_t>(ts.tv_nsec % 1000000);
}

// Milliseconds until the count is `ticks` past `from`, reckoned in one unbroken count of
// ticks from today's midnight, so a target beyond midnight lies in tomorrow.
int64_t MsUntilTicksAfter(uint32_t from, uint32_t ticks) {
  uint64_t msOfDay = 0;
  if (clockState.fake) {
    msOfDay = clockState.ms % kMsPerDay;
  } else {
    RealNow(&msOfDay);
  }
  uint64_t now = TickOfMs(msOfDay);
  // Ticks since `from`: across midnight when the count is below it.
  uint64_t passed = now >= from ? now - from : now + kTicksPerDay - from;
  if (passed >= ticks) return 0;
  uint64_t target = now + (ticks - passed);
  return static_cast<int64_t>(MsOfTick(target) - msOfDay);
}

// Moves the fake clock to the start of the tick that lies ticks ahead (across midnight too).
void AdvanceFakeClock(uint32_t ticks) {
  if (!clockState.fake || ticks == 0) return;
  uint64_t day = clockState.ms / kMsPerDay;
  uint64_t target = TickOfMs(clockState.ms % kMsPerDay) + static_cast<uint64_t>(ticks);
  day += target / kTicksPerDay;
  clockState.ms = day * kMsPerDay + MsOfTick(target % kTicksPerDay);
}

// Moves the fake clock on by ms milliseconds.
void AdvanceFakeClockMs(uint64_t ms) {
  if (clockState.fake) clockState.ms += ms;
}

// Whether the fake clock is installed.
bool FakeClockActive() { return clockState.fake; }

}  // namespace bixo::platform
