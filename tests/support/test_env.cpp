// Resets the whole door library between tests.
#include "tests/support/test_env.h"

#include <bixo/door/console/output_channel.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include "door/session/library_hooks.h"
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include <bixo/platform/files.h>
#include "platform/clock_internal.h"
#include "door/console/output_channel_internal.h"
#include "platform/files_internal.h"

namespace testenv {

bixo::platform::DateTime DefaultStart() {
  bixo::platform::DateTime t;
  // dayOfWeek counts from Sunday as 0 and is set by hand, so it must change with the date.
  t.year = 2026; t.month = 12; t.day = 22; t.dayOfWeek = 2;
  t.hour = 12; t.minute = 0; t.second = 0; t.hundredths = 0;
  return t;
}

// Throwing unwinds from the point where the door ended its program back to RunUntilHalt, which
// turns the code into its result.
static void ThrowHalted(int code) { throw Halted{code}; }

void ResetDoor(const bixo::platform::DateTime& start) {
  bixo::door::session::ResetDoorLibrary();
  bixo::platform::UseFakeClock(start);
  bixo::platform::SetTerminateHook(ThrowHalted);
  bixo::platform::SetProgramArguments({});
}

int RunUntilHalt(const std::function<void()>& body) {
  try {
    // Only Halted is caught; any other exception goes on to the caller.
    body();
  } catch (const Halted& h) {
    return h.code;
  }
  return -1;
}

// The door as DoorStart leaves it for a local session, its line output handed to capture.
void StartCapturedDoor(bool ansi, bool avatar, void (*capture)(uint8_t)) {
  ResetDoor();
  auto& lib = bixo::door::core::Lib;
  // Has to come before the flags below, which a fresh state would wipe.
  lib = bixo::door::core::LibraryState{};
  lib.DoorStarted = true;
  lib.LocalMode = true;
  lib.AnsiMode = ansi;
  lib.AvatarMode = avatar;
  bixo::door::core::WritableExitInfo().SetStatusLinePage(10);
  bixo::door::core::WritableExitInfo().SetTimeLeft(120);
  // Hooked before the channel goes in, so whatever installing it sends already reaches capture.
  bixo::door::link::fossil.SendCharHook = capture;
  bixo::door::console::InstallDoorOutput();
}

// Takes the channel and the send hook out again.
void StopCapturedDoor() {
  // The reverse order of StartCapturedDoor: the channel goes while the hook is still there.
  bixo::door::console::RemoveDoorOutput();
  bixo::door::link::fossil.SendCharHook = nullptr;
}

}  // namespace testenv
