#pragma once
// Key input as the library and its tests see it: the rings, the hot-key table, the idle count
// and where the caller's bytes come from.
//
// Data model: two 256-byte rings with 8-bit read and write indexes (empty when equal); neither
// takes a key while 250 or more are pending, so nothing is lost to an overflow. RemoteNulPending
// keeps the two bytes of a remote extended key together; LastKeyLocal says which ring the last
// key came from (stop keys put a key back there). The remote translation keeps its own state (a
// sequence begun whose last byte has not come yet) in door/console/remote_keys.cpp.
#include <cstdint>
#include <string_view>

#include <bixo/door/console/key_input.h>

namespace bixo::door::console {

// One side's keys waiting to be read, oldest at readIndex.
struct KeyRing {
  uint8_t buf[256] = {};
  uint8_t readIndex = 0;
  uint8_t writeIndex = 0;
  // Whether no key waits.
  bool Empty() const { return readIndex == writeIndex; }
  // How many keys wait.
  int Pending() const { return int(uint8_t(writeIndex - readIndex)); }
};

constexpr int kRingLimit = 250;        // no key is taken while this many are pending

// Where the caller's bytes come from: the line's operations unless a test puts others here.
struct RemoteByteSource {
  bool (*CharReady)() = nullptr;       // null: door::link::RemoteCharReady
  uint8_t (*Receive)() = nullptr;      // null: door::link::RemoteReceive
  void (*Sleep)(unsigned ms) = nullptr;  // null: platform::SleepMs (the plain local delay)
};

// The key input's state.
struct KeyInputState {
  KeyRing LocalKeyRing;                // the sysop's keyboard
  KeyRing RemoteKeyRing;               // the caller's line, as PC key codes
  bool RemoteNulPending = false;       // the second byte of a remote extended key is to come
  bool LastKeyLocal = false;           // the last key read came from the sysop's keyboard
  HotKeyHandler HotKeyTable[kHotKeyCount] = {};  // the sysop's keys that run a handler
  bool HotKeysEnabled = true;          // false: the sysop's hot keys are read as keys
  uint16_t IdleTicks = 0;              // ticks since the last key; the session guard adds them
  uint16_t IdleMark = 0;               // IdleTicks when the idle minutes were last asked
  InactivityHookType InactivityHook = nullptr;  // what decides when an idle caller is dropped
  bool BiosScanPending = false;        // before the door starts: scan code of an extended key
  uint8_t BiosScan = 0;                // that scan code
  RemoteByteSource source;             // where the caller's bytes are read
};

extern KeyInputState keys;          // the one key input of the program

// Back to no keys waiting, the table cleared, hot keys enabled.
void ResetKeyInput();
// The key input as a program starts it: both rings empty, no hot key, hot keys enabled (the
// rest, the idle count and the hooks, as it was).
void StartKeyInput();
// No hot key in the table, hot keys enabled.
void ClearHotKeys();
// Puts handler on key code (below kHotKeyCount); the one it replaces, null out of range.
HotKeyHandler PutHotKey(uint8_t code, HotKeyHandler handler);
// The sysop's hot keys on (they run their handlers) or off (they reach the door as keys).
void SetHotKeysEnabled(bool on);
// Puts hook in place of the inactivity decision; the one it replaces.
InactivityHookType PutInactivityHook(InactivityHookType hook);

// Puts keys at the end of a ring as if typed (a door's own type-ahead, tests).
void PushKeys(KeyRing& ring, std::string_view s);
// Takes at most one byte or escape sequence from the caller into RemoteKeyRing, translated
// into PC key codes (cursor, editing and function keys of ANSI, VT220 and xterm terminals,
// WordStar control keys; DEL as Backspace, or as Del with BIXO_DEL_KEY=delete). A sequence no
// key has is dropped whole. Called by DoorKeyPressed.
void TakeRemoteKey();

}  // namespace bixo::door::console
