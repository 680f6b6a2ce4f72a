// Placeholder bodies; the module's owner replaces this file.
#include "door/texts/text_codes.h"
#include <cstdlib>
#include <type_traits>

namespace door::texts {
std::string ExpandTextCode(uint8_t c) { return {}; }
}  // namespace door::texts
