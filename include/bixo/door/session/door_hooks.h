#pragma once
// What a door may change of the session's running: the time warning and inactivity hooks, the
// caller's minutes, the sysop's hot keys. DoorStart installs the session's defaults, so a door
// sets its own after DoorStart. Every hook is a plain function with no user pointer: what it
// works on is the door's own state.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>

#include <bixo/door/console/key_input.h>

namespace bixo::door::session {

// Called at every minute of the caller's time that runs out, with the minutes left; the default
// warns the caller at 3, 2 and 1 minutes left and shows the BBS's time-limit text at 0.
using TimeWarningHookType = void (*)(uint16_t minutesLeft);
// Puts hook in place of the time warning (null: no warning); the one it replaces.
TimeWarningHookType SetTimeWarningHook(TimeWarningHookType hook);
// Puts hook in place of the inactivity decision (null: an idle caller is never dropped); the
// one it replaces. The default drops the caller after the BBS's inactivity limit with its text.
console::InactivityHookType SetInactivityHook(console::InactivityHookType hook);

// Gives the caller minutes more (or fewer, for a negative count) of this call, as the sysop's
// cursor keys do: the session record and the status line follow. A caller left with 0 minutes
// (or with fewer than none) is ended at the next minute.
void AdjustTimeLeft(int16_t minutes);
// Whether the sysop can be paged now: the paging hours of CONFIG.RA and PAGESTAT.RA's setting.
bool SysopAvailable();

// Puts handler on the sysop's extended key scanCode (platform::kScanAltA ... of key_codes.h,
// below kHotKeyCount): pressed on the sysop's keyboard, it runs handler instead of reaching the
// door. Null takes the key off. The library's own keys (Alt-H, Alt-J, F1 ... F10, the cursor
// keys, ...) may be replaced too. The handler it replaces, or null for a scan code out of range.
console::HotKeyHandler SetHotKey(uint8_t scanCode, console::HotKeyHandler handler);
// Off: the sysop's hot keys reach the door as keys (a door that reads the F-keys itself); on
// again: they run their handlers.
void EnableHotKeys(bool on);

}  // namespace bixo::door::session
