// Placeholder bodies; the module's owner replaces this file.
#include "door/console/key_input.h"
#include <cstdlib>
#include <type_traits>

namespace door::console {
KeyInputState keys;
void ResetKeyInput() {}
bool DoorKeyPressed() { return {}; }
uint8_t DoorReadKey() { return {}; }
uint8_t DoorReadKeyFrom(std::string_view allowed) { return {}; }
void FlushKeys() {}
void PushKeys(KeyRing& ring, std::string_view s) {}
void UnreadKey(uint8_t key) {}
}  // namespace door::console
