#pragma once
// The fake clock of the tests: the clock stands still and moves only when told or when a wait
// would sleep, so minutes pass at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/platform/clock.h>

namespace bixo::platform {

// Tests: from now on the clock stands at start and moves only by AdvanceFakeClock and waits.
void UseFakeClock(const DateTime& start);
void AdvanceFakeClock(uint32_t ticks);  // to the start of the tick that far ahead; crosses midnight
void AdvanceFakeClockMs(uint64_t ms);    // by milliseconds (fake SleepMs)
void UseRealClock();     // the system's clock again
bool FakeClockActive();  // whether a fake clock is in use

}  // namespace bixo::platform
