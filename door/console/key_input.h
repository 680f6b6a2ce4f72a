#pragma once
// Key input: the local keyboard and the caller's line merged into one stream of PC key codes
// (an extended key is NUL and its scan code). Every poll runs the session guard, dispatches the
// sysop's hot keys and function keys, and keeps the inactivity timeout.
#include <cstdint>
#include <string_view>

namespace door::console {

struct KeyRing {
  uint8_t buf[256] = {};
  uint8_t readIndex = 0;
  uint8_t writeIndex = 0;
  bool Empty() const { return readIndex == writeIndex; }
  int Pending() const { return int(uint8_t(writeIndex - readIndex)); }
};

using HotKeyHandler = void (*)();
constexpr int kHotKeyCount = 151;

struct KeyInputState {
  KeyRing LocalKeyRing;
  KeyRing RemoteKeyRing;
  bool RemoteNulPending = false;
  bool LastKeyLocal = false;
  HotKeyHandler HotKeyTable[kHotKeyCount] = {};
  bool HotKeysEnabled = true;
  uint16_t IdleMark = 0;
};

extern KeyInputState keys;
void ResetKeyInput();   // rings emptied, table cleared, hot keys enabled

bool DoorKeyPressed();
uint8_t DoorReadKey();
uint8_t DoorReadKeyFrom(std::string_view allowed);
void FlushKeys();
void PushKeys(KeyRing& ring, std::string_view s);
// Puts a key back at the front of the ring it came from (stop keys).
void UnreadKey(uint8_t key);

}  // namespace door::console
