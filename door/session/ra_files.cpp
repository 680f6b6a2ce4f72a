// Placeholder bodies; the module's owner replaces this file.
#include "door/session/ra_files.h"
#include <cstdlib>
#include <type_traits>

namespace door::session {
RaFilesState ra;
void ReadRaConfig() {}
void ReadExitInfo() {}
void WriteExitInfo() {}
void ReadDorInfo() {}
bool SelectLanguage(uint8_t number) { return {}; }
void ApplyLimits(uint16_t newLevel) {}
size_t LimitsOffsetForSpeed(uint16_t baud) { return {}; }
int OpenRaFile(std::string_view name, platform::Access access, platform::Share share) { return {}; }
}  // namespace door::session
namespace door::session { void ResetRaFiles() {} }
