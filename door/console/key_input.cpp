// The merged key input: each poll runs the session guard, takes at most one local key (hot
// keys to their handlers, F1-F10 to the status line) and at most one remote byte or sequence,
// and keeps the inactivity count. Reading prefers local keys but never splits the two bytes of
// a remote extended key.
#include "door/console/key_input_internal.h"

#include <string>

#include "door/console/console_hooks.h"
#include "door/console/door_delay_internal.h"
#include <bixo/door/console/output_channel.h>
#include "door/core/end_kind.h"
#include "door/core/library_state_internal.h"
#include "door/link/fossil.h"
#include <bixo/platform/exit.h>
#include <bixo/platform/key_codes.h>
#include "platform/keyboard.h"
#include <bixo/platform/time_constants.h>
#include "platform/module_state.h"
#include "door/console/output_channel_internal.h"

namespace bixo::door::console {

KeyInputState keys;
BIXO_STATE(keys);

// Both rings empty, no hot keys, no remote sequence open.
void ResetKeyInput() { keys = KeyInputState{}; }

// Rings emptied, the table cleared, hot keys on.
void StartKeyInput() {
  keys.LocalKeyRing = KeyRing{};
  keys.RemoteKeyRing = KeyRing{};
  ClearHotKeys();
}

// The table emptied and switched on.
void ClearHotKeys() {
  for (auto& handler : keys.HotKeyTable) handler = nullptr;
  keys.HotKeysEnabled = true;
}

// One entry of the table replaced.
HotKeyHandler PutHotKey(uint8_t code, HotKeyHandler handler) {
  if (code >= kHotKeyCount) return nullptr;
  HotKeyHandler before = keys.HotKeyTable[code];
  keys.HotKeyTable[code] = handler;
  return before;
}

void SetHotKeysEnabled(bool on) { keys.HotKeysEnabled = on; }

// The inactivity hook replaced.
InactivityHookType PutInactivityHook(InactivityHookType hook) {
  InactivityHookType before = keys.InactivityHook;
  keys.InactivityHook = hook;
  return before;
}

namespace {

using core::Lib;

// Appends a byte to a ring.
void Put(KeyRing& r, uint8_t b) { r.buf[r.writeIndex++] = b; }

// Takes the byte at the front of a ring.
uint8_t Take(KeyRing& r) { return r.buf[r.readIndex++]; }

// Runs a sysop hot key's handler with further hot keys off and the stop keys set aside.
void RunHotKey(HotKeyHandler handler) {
  struct Restore {
    std::string stopKeys;
    ~Restore() {
      output.StopKeys = stopKeys;
      keys.HotKeysEnabled = true;
    }
  } restore{output.StopKeys};
  keys.HotKeysEnabled = false;
  output.StopKeys.clear();
  handler();
}

// One key from the BIOS keyboard into LocalKeyRing, or to its handler or the status line.
void TakeLocalKey() {
  if (keys.LocalKeyRing.Pending() >= kRingLimit || !platform::BiosKeyAvailable()) return;
  platform::BiosKey k = platform::BiosReadKey();
  if (k.ascii != 0) {
    Put(keys.LocalKeyRing, k.ascii);
    return;
  }
  uint8_t c = k.scan;
  bool statusKey = (c >= platform::kScanF1 && c <= platform::kScanF7) || c == platform::kScanF10;
  if (!statusKey) {
    HotKeyHandler handler = c < kHotKeyCount ? keys.HotKeyTable[c] : nullptr;
    if (handler && keys.HotKeysEnabled) {
      RunHotKey(handler);
    } else if (c != platform::kScanF8 && c != platform::kScanF9) {  // never buffered
      Put(keys.LocalKeyRing, 0);
      Put(keys.LocalKeyRing, c);
    }
  }
  // F1..F10 show pages 1..10, asked as 11..20 so the page shown now is drawn again too.
  if (c >= platform::kScanF1 && c <= platform::kScanF10 && !Lib.StatusLineLocked)
    HookShowStatusLine(uint8_t(c - platform::kScanF1 + 11));
}

// After a minute more without a key, asks the inactivity hook; it may end the door.
void CheckInactivity() {
  uint16_t idle = keys.IdleTicks;
  if (uint16_t(idle - keys.IdleMark) <= platform::kTicksPerMinute) return;
  keys.IdleMark = idle;
  InactivityHookType hook = keys.InactivityHook;
  if (hook && hook(uint16_t(idle / platform::kTicksPerMinute))) {
    link::LimitDrain(link::kEndDrainMs);
    HookWriteLog("Keyboard inactivity timeout. User disconnected.");
    core::NoteEndKind(core::EndKind::Inactivity);
    link::SetDTR(false);
    platform::Halt(0);
  }
}

}  // namespace

// One poll of both keyboards; true when a key is waiting.
bool DoorKeyPressed() {
  if (!Lib.DoorStarted) return keys.BiosScanPending || platform::BiosKeyAvailable();
  HookRunSessionGuard();
  TakeLocalKey();
  if (!Lib.LocalMode) TakeRemoteKey();
  bool waiting = !keys.LocalKeyRing.Empty() || !keys.RemoteKeyRing.Empty();
  if (waiting) {
    keys.IdleTicks = 0;
    keys.IdleMark = 0;
  }
  CheckInactivity();
  return waiting;
}

// Waits for a key and returns it; an extended key is NUL now and its scan code next time.
uint8_t DoorReadKey() {
  if (!Lib.DoorStarted) {
    if (keys.BiosScanPending) {
      keys.BiosScanPending = false;
      return keys.BiosScan;
    }
    platform::BiosKey k = platform::BiosReadKey();
    if (k.ascii == 0) {
      keys.BiosScanPending = true;
      keys.BiosScan = k.scan;
    }
    return k.ascii;
  }
  while (!DoorKeyPressed()) door::console::ReleaseTimeSlice();
  KeyRing& local = keys.LocalKeyRing;
  KeyRing& remote = keys.RemoteKeyRing;
  bool fromRemote = (keys.RemoteNulPending && !remote.Empty()) || local.Empty();
  if (fromRemote) {
    uint8_t b = Take(remote);
    keys.RemoteNulPending = b == 0;
    keys.LastKeyLocal = false;
    return b;
  }
  keys.LastKeyLocal = true;
  return Take(local);
}

// Reads keys until one of allowed comes; an extended key counts as NUL.
uint8_t DoorReadKeyFrom(std::string_view allowed) {
  for (;;) {
    uint8_t k = DoorReadKey();
    if (k == 0) DoorReadKey();
    if (allowed.find(char(k)) != std::string_view::npos) return k;
  }
}

// Reads and drops every key that is waiting.
void FlushKeys() {
  while (DoorKeyPressed()) DoorReadKey();
}

// Appends the keys to the ring; a full ring (255 pending) takes no more.
void PushKeys(KeyRing& ring, std::string_view s) {
  for (char c : s) {
    if (ring.Pending() >= 255) return;
    Put(ring, uint8_t(c));
  }
}

// Puts a key back in front of the ring it came from.
void UnreadKey(uint8_t key) {
  KeyRing& r = keys.LastKeyLocal ? keys.LocalKeyRing : keys.RemoteKeyRing;
  if (r.Pending() >= 255) return;
  r.buf[--r.readIndex] = key;
}

namespace {

// Takes the first key of the ring that is one of wanted out of it, keeping the others in
// order; an extended key (NUL and its scan code) is never taken, nor its scan code.
bool TakeFromRing(KeyRing& r, std::string_view wanted) {
  for (int i = 0; i < r.Pending(); ++i) {
    const uint8_t at = uint8_t(r.readIndex + i);
    if (r.buf[at] == 0) {
      ++i;
      continue;
    }
    if (wanted.find(char(r.buf[at])) == std::string_view::npos) continue;
    for (uint8_t j = at; uint8_t(j + 1) != r.writeIndex; ++j) r.buf[j] = r.buf[uint8_t(j + 1)];
    --r.writeIndex;
    return true;
  }
  return false;
}

}  // namespace

// Polls once, then takes the first waiting key that is one of wanted, from either ring.
bool TakeWaitingKey(std::string_view wanted) {
  DoorKeyPressed();
  return TakeFromRing(keys.LocalKeyRing, wanted) || TakeFromRing(keys.RemoteKeyRing, wanted);
}

}  // namespace bixo::door::console
