#pragma once
// The tick clock's constants: the BIOS timer ticks about 18.2 times a second and its count
// starts again at midnight.
#include <bixo/version.h>
#include <cstdint>

namespace bixo::platform {

constexpr uint32_t kTicksPerDay = 1573040;  // 1800B0h
constexpr uint64_t kMsPerDay = 86400000;    // milliseconds in a day
constexpr uint16_t kTicksPerMinute = 1092;  // the minute the session guard and key input count

}  // namespace bixo::platform
