// Waiting for the door. The time slice goes back to Linux by blocking in
// platform::WaitForInputOrDue until input or the next thing is due; a running DoorDelay
// (DelayState) tells the wait its end through a due hook.
#include <bixo/door/console/door_delay.h>
#include "door/console/door_delay_internal.h"

#include <bixo/door/console/key_input.h>
#include "door/core/library_state_internal.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/time_constants.h>
#include "platform/wait.h"
#include "platform/module_state.h"

namespace bixo::door::console {

DelayState delay;
BIXO_STATE(delay);
BIXO_TIMER(DelayDue, DelayDueMs);  // the end of a running DoorDelay

// No delay running.
void ResetDelay() { delay = DelayState{}; }

// Gives the processor back until the keyboard or the line has input or the next thing is due.
void ReleaseTimeSlice() { platform::WaitForInputOrDue(); }

// (ms + 27) div 55 in 16-bit arithmetic: the nearest whole number of ticks.
uint16_t DelayTicks(uint16_t ms) { return static_cast<uint16_t>(static_cast<uint16_t>(ms + 27) / 55); }

// Waits ms milliseconds. Before the door has started: a plain sleep. After: whole ticks, polling
// the keys (and with them the session guard and hot keys) and releasing the time slice. The
// ticks are counted as they pass, so the count going back to 0 at midnight (or the clock being
// set back) ends the wait after its ticks instead of holding it until the count catches up.
void DoorDelay(uint16_t ms) {
  if (!core::Lib.DoorStarted) {
    platform::SleepMs(ms);
    return;
  }
  uint16_t ticks = DelayTicks(ms);
  if (ticks == 0) return;
  // The end is due only while this delay sleeps: a wait inside the key poll (a hot key's
  // prompt, a delay of its own) is not ended by it. Also when the program ends in the wait.
  struct Asleep {
    ~Asleep() { delay.Running = false; }
  } asleep;
  uint32_t last = platform::BiosTicks();
  const int32_t start = static_cast<int32_t>(last);
  const int32_t target = start + ticks;
  int32_t now = start;  // the start plus the ticks that have passed
  while (now < target) {
    DoorKeyPressed();
    delay.Running = true;
    delay.LastTick = last;
    delay.TicksLeft = static_cast<uint32_t>(target - now);
    ReleaseTimeSlice();
    delay.Running = false;
    uint32_t tick = platform::BiosTicks();
    uint32_t passed = tick >= last ? tick - last : tick + (platform::kTicksPerDay - last);
    last = tick;
    now += static_cast<int32_t>(passed > static_cast<uint32_t>(ticks) ? ticks : passed);
  }
}

// The end of the running delay, from now.
int64_t DelayDueMs() {
  if (!delay.Running) return platform::kNotDue;
  return platform::MsUntilTicksAfter(delay.LastTick, delay.TicksLeft);
}

}  // namespace bixo::door::console
