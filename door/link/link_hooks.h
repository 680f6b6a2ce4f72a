#pragma once
// What the link asks of the layers above it. The link knows no screen: when the line will not
// open, it hands its message up through these hooks. The upper layers install them when the
// library initialises (door::session::InstallLibraryHooks); a missing member does nothing.
#include <string_view>

namespace bixo::door::link {

struct LinkHooks {
  // Shows the driver's failure message to the sysop; the program ends after it.
  void (*ReportDriverFailure)(std::string_view message) = nullptr;
  // Output for the caller waits for room on fd: does the door's own work once (the session
  // guard, the sysop's keys) and waits until fd takes bytes, input comes, an end request
  // arrives or the next tick is due. Missing: a plain wait for room on fd.
  void (*WaitToSend)(int fd) = nullptr;
  // A drain waits for the caller to read what was sent: does the door's own work once (as
  // WaitToSend does), unless that work is what drains. Missing: nothing.
  void (*WorkWhileDraining)() = nullptr;
  // The link hangs up on its own (a caller who floods telnet requests and reads nothing): says
  // why, for the log, before the session finds the carrier gone. Missing: nothing.
  void (*ReportHangUpCause)(std::string_view why) = nullptr;
};

// Installs the hooks (nullptr: none). The table is not copied,
// so it must outlive its use.
void SetLinkHooks(const LinkHooks* hooks);
// The call through the installed hook; false when none is installed.
bool HookWaitToSend(int fd);
void HookWorkWhileDraining();
void HookReportHangUpCause(std::string_view why);

}  // namespace bixo::door::link
