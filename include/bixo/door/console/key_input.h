#pragma once
// Key input: the local keyboard and the caller's line merged into one stream of PC key codes
// (an extended key is NUL and its scan code). Every poll runs the session guard, dispatches the
// sysop's hot keys and function keys, and keeps the inactivity timeout.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string_view>

namespace bixo::door::console {

// What a sysop's hot key runs (session::SetHotKey puts one on a key).
using HotKeyHandler = void (*)();
// Asked with the whole idle minutes about once a minute while the caller is idle; true ends
// the door. DoorStart installs the session's default (session::SetInactivityHook replaces it).
using InactivityHookType = bool (*)(uint16_t idleMinutes);
constexpr int kHotKeyCount = 151;       // scan codes 0..150 can be hot keys

// Whether a key from the caller or the sysop waits; never blocks, and runs the session guard.
bool DoorKeyPressed();
// The next key from either side, waiting for it (the guard and hot keys running meanwhile): a
// character, or 0 followed by the scan code of an extended key (cursor keys, F-keys).
uint8_t DoorReadKey();
// The next key that is one of allowed, waiting for it; other keys are dropped.
uint8_t DoorReadKeyFrom(std::string_view allowed);
// Drops every key waiting from either side, such as the Enter of the BBS's last question.
void FlushKeys();
// Puts a key back at the front of the ring it came from (stop keys).
void UnreadKey(uint8_t key);
// Polls once, then takes the first waiting key that is one of wanted out of the rings, the
// keys before and after it kept in order (a stop key that must not cost the keys typed ahead).
bool TakeWaitingKey(std::string_view wanted);

}  // namespace bixo::door::console
