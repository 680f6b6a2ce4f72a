// Placeholder bodies; the module's owner replaces this file.
#include "platform/keyboard.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
bool KeyboardOpen(int fd) { return {}; }
void KeyboardClose() {}
int KeyboardFd() { return {}; }
bool BiosKeyAvailable() { return {}; }
BiosKey BiosReadKey() { return {}; }
void ScriptKeys(std::string_view codes) {}
void ClearKeyboard() {}
}  // namespace platform
