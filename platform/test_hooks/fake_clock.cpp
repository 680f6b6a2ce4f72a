// The fake clock's controls, for tests only: kept out of the installed libbixo.a (this folder is
// the test hooks' library), they set the clock's state that platform/clock.cpp reads.
#include "platform/clock_internal.h"

#include <bixo/platform/time_constants.h>

namespace bixo::platform {

// Installs the fake clock standing at start.
void UseFakeClock(const DateTime& start) {
  clockState.fake = true;
  clockState.startDay = start;
  clockState.startDays = DaysFromCivil(start.year, start.month, start.day);
  clockState.ms = (static_cast<uint64_t>(start.hour) * 3600 + start.minute * 60 + start.second) * 1000 +
                  static_cast<uint64_t>(start.hundredths) * 10;
}

// Back to the system clock.
void UseRealClock() { clockState.fake = false; }

}  // namespace bixo::platform
