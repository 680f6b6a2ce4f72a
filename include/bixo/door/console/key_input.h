#pragma once
// Key input: the local keyboard and the caller's line merged into one stream of PC key codes
// (an extended key is NUL and its scan code). Every poll runs the session guard, dispatches the
// sysop's hot keys and function keys, and keeps the inactivity timeout.
//
// Data model: two 256-byte rings with 8-bit read and write indexes (empty when equal); neither
// takes a key while 250 or more are pending, so nothing is lost to an overflow. RemoteNulPending
// keeps the two bytes of a remote extended key together; LastKeyLocal says which ring the last
// key came from (stop keys put a key back there). The remote translation keeps its own state (a
// sequence begun whose last byte has not come yet) in door/console/remote_keys.cpp.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string_view>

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

// What a sysop's hot key (an entry of HotKeyTable, by key code) runs.
using HotKeyHandler = void (*)();
// Asked with the whole idle minutes about once a minute while the caller is idle; true ends
// the door. DoorStart installs the session's default.
using InactivityHookType = bool (*)(uint16_t idleMinutes);
constexpr int kHotKeyCount = 151;       // key codes 0..150 can be hot keys
constexpr int kRingLimit = 250;        // no key is taken while this many are pending

// Where the caller's bytes come from: the line's operations unless a test puts others here.
struct RemoteByteSource {
  bool (*CharReady)() = nullptr;       // null: door::link::RemoteCharReady
  uint8_t (*Receive)() = nullptr;      // null: door::link::RemoteReceive
  void (*Sleep)(unsigned ms) = nullptr;  // null: platform::SleepMs (the plain local delay)
};

// The key input's state; a door may set HotKeysEnabled, a hot key in HotKeyTable and the
// InactivityHook, and reads the rest.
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
void ResetKeyInput();   // rings emptied, table cleared, hot keys enabled

// Whether a key from the caller or the sysop waits; never blocks, and runs the session guard.
bool DoorKeyPressed();
// The next key from either side, waiting for it (the guard and hot keys running meanwhile): a
// character, or 0 followed by the scan code of an extended key (cursor keys, F-keys).
uint8_t DoorReadKey();
// The next key that is one of allowed, waiting for it; other keys are dropped.
uint8_t DoorReadKeyFrom(std::string_view allowed);
// Drops every key waiting from either side, such as the Enter of the BBS's last question.
void FlushKeys();
// Puts keys at the end of a ring as if typed (a door's own type-ahead, tests).
void PushKeys(KeyRing& ring, std::string_view s);
// Puts a key back at the front of the ring it came from (stop keys).
void UnreadKey(uint8_t key);
// Polls once, then takes the first waiting key that is one of wanted out of the rings, the
// keys before and after it kept in order (a stop key that must not cost the keys typed ahead).
bool TakeWaitingKey(std::string_view wanted);

// Takes at most one byte or escape sequence from the caller into RemoteKeyRing, translated
// into PC key codes (cursor, editing and function keys of ANSI, VT220 and xterm terminals,
// WordStar control keys; DEL as Backspace, or as Del with BIXO_DEL_KEY=delete). A sequence no
// key has is dropped whole. Called by DoorKeyPressed.
void TakeRemoteKey();

}  // namespace bixo::door::console
