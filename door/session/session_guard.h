#pragma once
// The session guard: counts timer ticks, takes the caller's minutes, warns, ends the door when
// the carrier is lost or the time is used up, and keeps page 1 and 4 of the status line current.
#include <cstdint>

#include <bixo/door/session/door_hooks.h>

namespace bixo::door::session {

struct GuardState {
  uint32_t LastTick = 0;
  uint16_t MinuteTicks = 0;
  bool InactivityCounting = true;
  uint16_t ShownTimeLeft = 0;
  bool ShownWantsChat = false;
  uint32_t ClockTickShown = 0;
  TimeWarningHookType TimeWarningHook = nullptr;
};

extern GuardState guard;
void ResetGuardState();
// The guard as a program starts it: the idle minutes counted.
void StartGuard();

void UpdateTicks();
void CheckSession();
void AdjustTimeLeft(int16_t minutes);
void DefaultTimeWarningHook(uint16_t minutesLeft);
// Milliseconds until the guard next has something to do (platform::kNotDue before the door
// starts): the caller's next minute, the inactivity check's next minute, page 4's clock, and
// the last tick before midnight and the first after it, so that a sleeping door counts the
// ticks around midnight exactly as one that wakes at every tick. The wait's due hook.
int64_t GuardDueMs();
bool DefaultInactivityHook(uint16_t idleMinutes);

}  // namespace bixo::door::session
