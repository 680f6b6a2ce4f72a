// Resets the whole door library between tests.
#include "tests/support/test_env.h"

#include "door/console/door_delay.h"
#include "door/console/key_input.h"
#include "door/console/line_input.h"
#include "door/console/output_channel.h"
#include "door/console/screen_control.h"
#include "door/console/terminal_stages.h"
#include "door/core/library_state.h"
#include "door/core/ra_records.h"
#include "door/link/fossil.h"
#include "door/session/node_files.h"
#include "door/session/session_guard.h"
#include "door/texts/prompts.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace testenv {

platform::DateTime DefaultStart() {
  platform::DateTime t;
  t.year = 2026; t.month = 12; t.day = 22; t.dayOfWeek = 2;
  t.hour = 12; t.minute = 0; t.second = 0; t.hundredths = 0;
  return t;
}

static void ThrowHalted(int code) { throw Halted{code}; }

void ResetDoor(const platform::DateTime& start) {
  platform::UseFakeClock(start);
  platform::ResetEndOfProgram();
  platform::SetTerminateHook(ThrowHalted);
  platform::ResetScreen();
  platform::ClearKeyboard();
  door::console::ResetDelay();
  door::link::ResetLink();
  door::core::ResetLibraryState();
  door::core::ResetRaFiles();
  door::session::ResetNodeFiles();
  door::session::ResetGuardState();
  door::texts::ResetPrompts();
  door::console::ResetOutputState();
  door::console::ResetScreenControlState();
  door::console::ResetTerminalStages();
  door::console::ResetKeyInput();
  door::console::ResetLineInput();
}

int RunUntilHalt(const std::function<void()>& body) {
  try {
    body();
  } catch (const Halted& h) {
    return h.code;
  }
  return -1;
}

}  // namespace testenv
