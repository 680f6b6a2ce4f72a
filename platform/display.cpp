// Placeholder bodies; the module's owner replaces this file.
#include "platform/display.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
bool DisplayOpen(int fd) { return {}; }
bool DisplayActive() { return {}; }
void DisplayFlush() {}
void DisplayClose() {}
}  // namespace platform
