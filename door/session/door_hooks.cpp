// The door's way to its hooks and the sysop's hot keys: each call goes to the module that owns
// the value (the guard's warning hook here; key input's inactivity hook and hot-key table
// through its own functions) and gives back the one it replaces.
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
  return console::PutInactivityHook(hook);
}

// One entry of the hot-key table replaced; scan codes past the table change nothing.
console::HotKeyHandler SetHotKey(uint8_t scanCode, console::HotKeyHandler handler) {
  return console::PutHotKey(scanCode, handler);
}

// The hot keys on or off as a whole.
void EnableHotKeys(bool on) { console::SetHotKeysEnabled(on); }

}  // namespace bixo::door::session
