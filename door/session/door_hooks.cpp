// The door's way to its hooks and the sysop's hot keys: each call puts one value into the
// state of the module that owns it (the guard's warning hook, key input's inactivity hook and
// hot-key table) and gives back the one it replaces.
#include <bixo/door/session/door_hooks.h>

#include "door/console/key_input_internal.h"
#include "door/session/session_guard.h"

namespace bixo::door::session {

// The time warning hook replaced.
TimeWarningHookType SetTimeWarningHook(TimeWarningHookType hook) {
  TimeWarningHookType before = guard.TimeWarningHook;
  guard.TimeWarningHook = hook;
  return before;
}

// The inactivity hook replaced.
console::InactivityHookType SetInactivityHook(console::InactivityHookType hook) {
  console::InactivityHookType before = console::keys.InactivityHook;
  console::keys.InactivityHook = hook;
  return before;
}

// One entry of the hot-key table replaced; scan codes past the table change nothing.
console::HotKeyHandler SetHotKey(uint8_t scanCode, console::HotKeyHandler handler) {
  if (scanCode >= console::kHotKeyCount) return nullptr;
  console::HotKeyHandler before = console::keys.HotKeyTable[scanCode];
  console::keys.HotKeyTable[scanCode] = handler;
  return before;
}

// The hot keys on or off as a whole.
void EnableHotKeys(bool on) { console::keys.HotKeysEnabled = on; }

}  // namespace bixo::door::session
