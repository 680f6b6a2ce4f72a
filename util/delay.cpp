// Placeholder bodies; the module's owner replaces this file.
#include "util/delay.h"
#include <cstdlib>
#include <type_traits>

namespace util {
DelayState delay;
void DetectMultitasker() {}
void ReleaseTimeSlice() {}
void DoorDelay(uint16_t ms) {}
uint16_t DelayTicks(uint16_t ms) { return {}; }
}  // namespace util
namespace util { void ResetDelay() {} }
