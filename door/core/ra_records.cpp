// The shared records of the RemoteAccess files: one instance, zeroed before DoorStart, and the
// speed table of LIMITS.RA.
#include "door/core/ra_records.h"

namespace door::core {

RaFilesState ra;

namespace {

// One download-limit offset of LIMITS.RA per speed; anything else uses offset 48.
struct SpeedOffset {
  uint16_t baud;
  uint8_t offset;
};
constexpr SpeedOffset kSpeedOffsets[] = {
    {0, 26},     {300, 4},    {1200, 6},   {2400, 8},   {4800, 10},  {7200, 12},  {9600, 14},
    {12000, 16}, {14400, 18}, {16800, 20}, {19200, 22}, {21600, 38}, {24000, 40}, {26400, 42},
    {28800, 44}, {31200, 63}, {33600, 65}, {38400, 24}, {57600, 46},
};
constexpr size_t kOtherSpeedOffset = 48;

}  // namespace

// Zero records: the state before DoorStart.
void ResetRaFiles() { ra = RaFilesState{}; }

// The LIMITS.RA offset of the download limit for an exact speed, 48 for any other.
size_t LimitsOffsetForSpeed(uint16_t baud) {
  for (const auto& s : kSpeedOffsets)
    if (s.baud == baud) return s.offset;
  return kOtherSpeedOffset;
}

}  // namespace door::core
