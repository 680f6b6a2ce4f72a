// The hook tables the upper layers of the library hand to the lower ones: constant tables of
// plain functions, with no user data (the library's state is module-level).
#include "door/session/library_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "door/console/console_hooks.h"
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include "door/link/line_failure.h"
#include "door/link/link_hooks.h"
#include <bixo/door/session/door_log.h>
#include "door/session/dos_shell.h"
#include "door/session/node_files.h"
#include "door/session/session_guard.h"
#include "door/session/sysop_notice.h"
#include <bixo/door/sysop/status_line.h>
#include "door/sysop/sysop_hooks.h"
#include "door/texts/texts_hooks.h"
#include "platform/wait.h"
#include "platform/module_state.h"
#include "door/texts/text_codes_internal.h"

namespace bixo::door::session {

namespace {

// The link's failure message with which line and why, then the driver's three bells.
void ReportDriverFailure(std::string_view message) {
  StartFailureNotice(message, link::LineOpenFailure());
  console::Write("\x07\x07\x07");
}

std::string ExpandTextCode(uint8_t c) { return texts::ExpandTextCode(c); }
std::string TextCodeExpansion(uint8_t ctl, uint8_t code) {
  return texts::TextCodeExpansion(ctl, code);
}
void RunSessionGuard() { CheckSession(); }
void ShowStatusLine(uint8_t page) { sysop::DrawStatusLine(page); }
void Log(std::string_view text) { WriteLog(text); }
void RunCommandLine(const std::string& line) { DoorShell(line); }
bool Available() { return SysopAvailable(); }

// One key poll (the guard counts the time and may end the session, the sysop's keys act),
// unless one is running already: a send or a drain from inside that poll only waits.
bool keyPollRunning = false;
BIXO_STATE(keyPollRunning);

void PollKeysOnce() {
  if (keyPollRunning) return;
  // Reset also when the poll ends the program by unwinding (the tests' end of program).
  struct Polling {
    Polling() { keyPollRunning = true; }
    ~Polling() { keyPollRunning = false; }
  } inPoll;
  console::DoorKeyPressed();
}

// Output waits for the caller: the door's work goes on meanwhile, then the wait for room, input,
// an end request or the next thing due, which also brings the sysop's screen up to date.
void WaitToSend(int fd) {
  PollKeysOnce();
  platform::WaitForInputOrDue(fd);
}

// A drain waits for the caller: the door's work goes on meanwhile.
void WorkWhileDraining() { PollKeysOnce(); }

constexpr link::LinkHooks kLinkHooks{ReportDriverFailure, WaitToSend, WorkWhileDraining, Log};
constexpr console::ConsoleHooks kConsoleHooks{ExpandTextCode, TextCodeExpansion, RunSessionGuard,
                                              ShowStatusLine, Log};
constexpr texts::TextsHooks kTextsHooks{Log, RunCommandLine};
constexpr sysop::SysopHooks kSysopHooks{Available};

}  // namespace

// Hands each layer the table of the layers above it.
void InstallLibraryHooks() {
  link::SetLinkHooks(&kLinkHooks);
  console::SetConsoleHooks(&kConsoleHooks);
  texts::SetTextsHooks(&kTextsHooks);
  sysop::SetSysopHooks(&kSysopHooks);
}

// Resets every module's state, the platform's too (all of them are on one list), then wires
// the layers again.
void ResetDoorLibrary() {
  platform::ResetModuleStates();
  InstallLibraryHooks();
}

}  // namespace bixo::door::session
