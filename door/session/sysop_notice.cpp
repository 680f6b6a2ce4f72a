// The sysop's messages without a sysop screen, and the end's log line. State: whether there is
// a screen (and why not), whether the log is known yet, and the log lines that wait for it.
#include "door/session/sysop_notice.h"

#include <csignal>
#include <vector>

#include <bixo/door/console/output_channel.h>
#include "door/core/end_kind.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include <bixo/door/session/door_log.h>
#include <bixo/platform/cp437.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"

namespace bixo::door::session {

namespace {

struct NoticeState {
  bool noScreen = false;
  std::string reason;                 // why there is no sysop screen
  bool told = false;                  // the headless message (with that reason) went out
  bool logReady = false;              // the log is known: lines go straight to it
  bool writing = false;               // a notice is on its way to the log (has its stderr line)
  std::vector<std::string> pending;   // log lines from before that
  std::string startFailure;           // the message that ended the start, for the end's line
};
NoticeState notice;
BIXO_STATE(notice);

// The text and its reason as one line, without the leading blanks of the screen's layout.
std::string WithReason(std::string_view text, std::string_view reason) {
  std::string line(util::Trim(std::string(text)));
  if (!reason.empty()) line += " (" + std::string(reason) + ")";
  return line;
}

// "raptoets: TEXT" on standard error, the code page's glyphs in UTF-8, control codes left out.
void ToStandardError(const std::string& line) {
  std::string out = DoorName() + ": ";
  for (char c : line) {
    const uint8_t b = uint8_t(c);
    if (b >= 0x80) out += platform::Cp437ToUtf8(b);
    else if (b >= 0x20 && b != 0x7F) out += c;
  }
  out += '\n';
  platform::WriteBytes(2, out.data(), out.size());
}

void ToLog(const std::string& line) {
  if (!notice.logReady) {
    notice.pending.push_back(line);
    return;
  }
  notice.writing = true;
  WriteLog(line);
  notice.writing = false;
}

// Before the first message that goes past the screen, once: why it goes there.
void TellNoScreenOnce() {
  if (notice.told) return;
  notice.told = true;
  const std::string line = "No sysop screen (" + NoSysopScreenReason() +
                           "): the sysop's messages go to standard error and the log";
  ToStandardError(line);
  ToLog(line);
}

// The end as the log line says it.
std::string EndText() {
  const platform::ExitState& ex = platform::exitState;
  if (ex.runtimeError && ex.ExitCode > 0) return "run-time error " + util::NumStr(ex.ExitCode);
  if (!notice.startFailure.empty()) return "start-up failure (" + notice.startFailure + ")";
  switch (core::NotedEndKind()) {
    case core::EndKind::CarrierLost: return "hang-up (carrier lost)";
    case core::EndKind::TimeUp: return "time up";
    case core::EndKind::Inactivity: return "inactivity";
    case core::EndKind::SysopQuit: return "the sysop's key Alt-Q (back to the BBS)";
    case core::EndKind::SysopHangUp: return "the sysop's key Alt-H (hang-up)";
    case core::EndKind::SysopLockOut: return "the sysop's key Alt-L (lock-out)";
    case core::EndKind::None: break;
  }
  if (ex.endRequested) {
    switch (ex.endSignal) {
      case SIGHUP: return "hang-up (SIGHUP)";
      case SIGTERM: return "ended by the BBS (SIGTERM)";
      case SIGINT: return "interrupted (SIGINT)";
      default: return "ended by a signal";
    }
  }
  if (ex.ExitCode != 0) return "the door's halt with exit code " + util::NumStr(ex.ExitCode);
  return "quit";
}

}  // namespace

// Remembers that messages must reach past the screen.
void SetNoSysopScreen(std::string reason) {
  notice.noScreen = true;
  notice.reason = std::move(reason);
}

bool NoSysopScreen() { return notice.noScreen; }
const std::string& NoSysopScreenReason() { return notice.reason; }

// On the screen; without one also on standard error and in the log.
void SysopNotice(std::string_view text, std::string_view reason) {
  console::WriteLn(text);
  if (!reason.empty()) console::WriteLn(" \xFE " + std::string(reason));
  if (!notice.noScreen) return;
  const std::string line = WithReason(text, reason);
  TellNoScreenOnce();
  ToStandardError(line);
  ToLog(line);
}

// A SysopNotice whose text the end's line repeats.
void StartFailureNotice(std::string_view text, std::string_view reason) {
  SysopNotice(text, reason);
  if (notice.startFailure.empty()) notice.startFailure = WithReason(text, {});
}

// Standard error (and the log) only, and only without a screen.
void NoticeWithoutScreen(std::string_view text, bool logged) {
  if (!notice.noScreen || notice.writing) return;
  const std::string line = WithReason(text, {});
  TellNoScreenOnce();
  ToStandardError(line);
  if (!logged) ToLog(line);
}

// The log alone: whatever takes the log, standard error does not get this line.
void LogWithoutNotice(std::string_view text) {
  const bool writing = notice.writing;
  notice.writing = true;
  WriteLog(text);
  notice.writing = writing;
}

// The log line, and without a screen the fuller text on standard error: one line there, even
// where the log's own lines reach standard error (no file takes the log).
void LogWithNotice(std::string_view logText, std::string_view errorText) {
  if (notice.noScreen) TellNoScreenOnce();
  LogWithoutNotice(logText);
  if (notice.noScreen) ToStandardError(WithReason(errorText, {}));
}

// Tells the headless message now, for a reason the sysop must hear of even when nothing else
// goes wrong (a BIXO_CONSOLE that cannot be used).
void TellNoSysopScreen() {
  if (notice.noScreen) TellNoScreenOnce();
}

// Whether lines go straight to the log rather than waiting for it.
bool LogKnown() { return notice.logReady; }

// The lines that waited go to the log, in their order.
void NoticeLogReady() {
  notice.logReady = true;
  std::vector<std::string> lines;
  lines.swap(notice.pending);
  notice.writing = true;
  for (const std::string& line : lines) WriteLog(line);
  notice.writing = false;
}

// The name of the program file, without its directory.
std::string DoorName() {
  const std::string path = platform::ProgramPath();
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.empty() ? "door" : name;
}

// "NAME ended for CALLER: HOW"; a session without a caller's name leaves the name out.
void LogSessionEnd() {
  const std::string caller = core::ExitInfo().UserName();
  std::string line = DoorName() + " ended" + (caller.empty() ? "" : " for " + caller) + ": " +
                     EndText();
  WriteLog(line);
}

}  // namespace bixo::door::session
