#pragma once
// The running DoorDelay as the wait and the tests see it: its end in ticks, the wait's due
// hook, and the one place where the program gives the processor back.
#include <cstdint>

#include <bixo/door/console/door_delay.h>

namespace bixo::door::console {

// While a DoorDelay sleeps: it ends when the tick count stands TicksLeft past LastTick. What
// the wait's due hook reads.
struct DelayState {
  bool Running = false;
  uint32_t LastTick = 0;             // the tick count when the wait began
  uint32_t TicksLeft = 0;            // the ticks it waits
};

extern DelayState delay;            // the one delay state of the program
// Back to no delay running (tests).
void ResetDelay();

// Blocks until the keyboard or the line has input or the next thing is due.
void ReleaseTimeSlice();
// Milliseconds until the running DoorDelay ends (platform::kNotDue when none runs): the wait's
// due hook, which DoorDelay installs.
int64_t DelayDueMs();
// (ms + 27) div 55 in 16-bit arithmetic: the ticks DoorDelay waits.
uint16_t DelayTicks(uint16_t ms);

}  // namespace bixo::door::console
