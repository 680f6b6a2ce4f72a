// Placeholder bodies; the module's owner replaces this file.
#include "door/session/session_guard.h"
#include <cstdlib>
#include <type_traits>

namespace door::session {
GuardState guard;
void ResetGuardState() {}
void UpdateTicks() {}
void CheckSession() {}
void AdjustTimeLeft(int16_t minutes) {}
void DefaultTimeWarningHook(uint16_t minutesLeft) {}
bool DefaultInactivityHook(uint16_t idleMinutes) { return {}; }
}  // namespace door::session
