// Placeholder bodies; the module's owner replaces this file.
#include "platform/cp437.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
char32_t Cp437ToUnicode(uint8_t b) { return {}; }
std::string Cp437ToUtf8(uint8_t b) { return {}; }
int UnicodeToCp437(char32_t cp) { return {}; }
}  // namespace platform
