#pragma once
// Key input: the local keyboard and the caller's line merged into one stream of PC key codes
// (an extended key is NUL and its scan code). Every poll runs the session guard, dispatches the
// sysop's hot keys and function keys, and keeps the inactivity timeout.
//
// Data model: two 256-byte rings with 8-bit read and write indexes (empty when equal); neither
// takes a key while 250 or more are pending, so nothing is lost to an overflow. RemoteNulPending
// keeps the two bytes of a remote extended key together; LastKeyLocal says which ring the last
// key came from (stop keys put a key back there). The remote translation keeps one state of its
// own: an ESC [ seen whose last byte has not come yet.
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
// Asked with the whole idle minutes about once a minute while the caller is idle; true ends
// the door. DoorStart installs the session's default.
using InactivityHookType = bool (*)(uint16_t idleMinutes);
constexpr int kHotKeyCount = 151;
constexpr int kRingLimit = 250;        // no key is taken while this many are pending

// Where the caller's bytes come from: the line's operations unless a test puts others here.
struct RemoteByteSource {
  bool (*CharReady)() = nullptr;       // null: door::link::RemoteCharReady
  uint8_t (*Receive)() = nullptr;      // null: door::link::RemoteReceive
  void (*Sleep)(unsigned ms) = nullptr;  // null: platform::SleepMs (the plain local delay)
};

struct KeyInputState {
  KeyRing LocalKeyRing;
  KeyRing RemoteKeyRing;
  bool RemoteNulPending = false;
  bool LastKeyLocal = false;
  HotKeyHandler HotKeyTable[kHotKeyCount] = {};
  bool HotKeysEnabled = true;
  uint16_t IdleTicks = 0;              // ticks since the last key; the session guard adds them
  uint16_t IdleMark = 0;
  InactivityHookType InactivityHook = nullptr;
  bool RemoteBracketPending = false;   // ESC [ taken, the final byte still to come
  bool BiosScanPending = false;        // before the door starts: scan code of an extended key
  uint8_t BiosScan = 0;
  RemoteByteSource source;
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
// Polls once, then takes the first waiting key that is one of wanted out of the rings, the
// keys before and after it kept in order (a stop key that must not cost the keys typed ahead).
bool TakeWaitingKey(std::string_view wanted);

// Takes at most one byte or escape sequence from the caller into RemoteKeyRing, translated
// into PC key codes (cursor keys, WordStar control keys). Called by DoorKeyPressed.
void TakeRemoteKey();

}  // namespace door::console
