#pragma once
// The BIOS timer tick count (18.2 Hz since local midnight, back to 0 after 1,573,040 ticks) and
// the date and time of day. Replaceable: tests install a fake clock, and waits then advance it
// instead of sleeping, so minutes pass at once.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>

#include <bixo/platform/time_constants.h>

namespace bixo::platform {

// A local date and time.
struct DateTime {
  int year = 2000, month = 1, day = 1;  // year in full, month 1..12, day 1..31
  int dayOfWeek = 6;                    // 0 = Sunday .. 6 = Saturday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

uint32_t BiosTicks();  // ticks since midnight
DateTime Now();        // local date and time
uint64_t MonotonicMs();  // milliseconds of a steady clock (fake clock: derived from its ticks)
uint64_t MonotonicUs();  // the same in microseconds
unsigned MsUntilNextTick();  // 1..55: how long until the tick count changes (fake clock: 0)
// Nanoseconds since the current millisecond of the tick clock began (fake clock: 0). The counts
// above run in whole milliseconds from that one; a sleep that subtracts this ends on the
// millisecond it aims at instead of up to one later.
uint32_t NsIntoMs();
// Milliseconds from now until the tick count stands `ticks` past the reading `from` (an earlier
// BiosTicks; a count below it means midnight came in between); 0 when that time has come.
// Exact on the fake clock too, whose waits may jump there.
int64_t MsUntilTicksAfter(uint32_t from, uint32_t ticks);

}  // namespace bixo::platform
