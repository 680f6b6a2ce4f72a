#pragma once
// Waiting: DoorDelay keeps the door alive while the game pauses (keys, session guard, sysop hot
// keys); ReleaseTimeSlice is the one place where the program gives the processor back.
#include <bixo/version.h>
#include <cstdint>

namespace bixo::door::console {

// The delay's state: what DetectMultitasker found, and the running DoorDelay.
struct DelayState {
  bool MultitaskerPresent = false;   // no DESQview on Linux
  uint16_t MultitaskerVersion = 0;   // 0: none
  uint16_t VideoSegment = 0xB800;    // the colour screen: platform::screen
  // While a DoorDelay sleeps: it ends when the tick count stands TicksLeft past LastTick.
  // What the wait's due hook reads.
  bool Running = false;
  uint32_t LastTick = 0;             // the tick count when the wait began
  uint32_t TicksLeft = 0;            // the ticks it waits
};

extern DelayState delay;            // the one delay state of the program
// Back to the state before DoorStart (tests).
void ResetDelay();

// Looks for a multitasker to give time slices to (there is none on Linux: the waits block).
void DetectMultitasker();
// Blocks until the keyboard or the line has input or the next thing is due.
void ReleaseTimeSlice();
// Milliseconds until the running DoorDelay ends (platform::kNotDue when none runs): the wait's
// due hook, which DoorDelay installs.
int64_t DelayDueMs();
// Waits ms milliseconds in whole timer ticks, polling DoorKeyPressed once the door has started.
void DoorDelay(uint16_t ms);
// (ms + 27) div 55 in 16-bit arithmetic: the ticks DoorDelay waits.
uint16_t DelayTicks(uint16_t ms);

}  // namespace bixo::door::console
