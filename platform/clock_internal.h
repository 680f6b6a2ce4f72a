#pragma once
// The fake clock of the tests: the clock stands still and moves only when told or when a wait
// would sleep, so minutes pass at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/platform/clock.h>

namespace bixo::platform {

// The clock's state. Fake: one count of milliseconds since the start day's midnight.
struct ClockState {
  bool fake = false;
  DateTime startDay;     // the fake clock's first day (its time fields unused)
  int64_t startDays = 0; // that day as days since 1970-01-01
  uint64_t ms = 0;       // fake: milliseconds since the start day's midnight
};
extern ClockState clockState;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d);
// The tick of a time of day in milliseconds (always below kTicksPerDay).
uint32_t TickOfMs(uint64_t msOfDay);
// The first millisecond of the day at which the tick count reaches tick.
uint64_t MsOfTick(uint64_t tick);

// Tests: from now on the clock stands at start and moves only by AdvanceFakeClock and waits.
void UseFakeClock(const DateTime& start);
void AdvanceFakeClock(uint32_t ticks);  // to the start of the tick that far ahead; crosses midnight
void AdvanceFakeClockMs(uint64_t ms);    // by milliseconds (fake SleepMs)
void UseRealClock();     // the system's clock again
bool FakeClockActive();  // whether a fake clock is in use

}  // namespace bixo::platform
