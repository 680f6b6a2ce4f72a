#pragma once
// The tick clock's constants: the BIOS timer ticks about 18.2 times a second and its count
// starts again at midnight.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>

namespace bixo::platform {

constexpr uint32_t kTicksPerDay = 1573040;  // 1800B0h
constexpr uint64_t kMsPerDay = 86400000;    // milliseconds in a day
constexpr uint16_t kTicksPerMinute = 1092;  // the minute the session guard and key input count

}  // namespace bixo::platform
