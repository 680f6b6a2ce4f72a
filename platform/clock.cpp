// Placeholder bodies; the module's owner replaces this file.
#include "platform/clock.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
uint32_t BiosTicks() { return {}; }
DateTime Now() { return {}; }
uint64_t MonotonicMs() { return {}; }
void UseFakeClock(const DateTime& start) {}
void AdvanceFakeClock(uint32_t ticks) {}
void UseRealClock() {}
bool FakeClockActive() { return {}; }
}  // namespace platform
