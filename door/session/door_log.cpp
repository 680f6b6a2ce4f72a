// The door's lines in the BBS's activity log: the file named in CONFIG.RA ("*N" stands for the
// node number), upper-cased, one CR LF line per event. Each line goes out in one appending
// write, so lines of different nodes interleave only as whole lines. Nothing is kept open.
#include <bixo/door/session/door_log.h>

#include <bixo/door/core/clock_text.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/session/sysop_notice.h"
#include "door/texts/prompts.h"
#include <bixo/platform/exit.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"
#include "door/session/door_log_internal.h"

namespace bixo::door::session {

using core::Lib;
using core::RaConfig;

namespace {
struct DoorLogState {
  std::string ownFile;  // the door's own log file; empty: CONFIG.RA's
  bool sysopOnly = false;  // no file takes the log: below the last screen instead
};
DoorLogState doorLog;
BIXO_STATE(doorLog);
}  // namespace

// The door's own log file replaces CONFIG.RA's.
void SetOwnLogFile(std::string path) {
  doorLog.ownFile = std::move(path);
  doorLog.sysopOnly = false;
}

// The lines go to the sysop's terminal at the end.
void SetLogToSysopOnly() {
  doorLog.ownFile.clear();
  doorLog.sysopOnly = true;
}

// Builds "> dd-Mmm HH:MM:SS RAnn text" (or "> HH:MM:SS  text" in the short style) and appends it.
int WriteLog(std::string_view text) {
  std::string name =
      doorLog.ownFile.empty() ? util::UpperCase(RaConfig().LogFileName()) : doorLog.ownFile;
  if (size_t at = name.find("*N"); at != std::string::npos)
    name.replace(at, 2, util::NumStr(Lib.NodeNumber));
  const bool shortStyle = RaConfig().ShortLogStyle();
  std::string line = "> ";
  if (!shortStyle) line += texts::DateText(core::DateString(), 4).substr(0, 6) + " ";
  line += core::TimeString(true) + " ";
  if (shortStyle)
    line += " ";
  else
    line += "RA" + util::PadLeft(util::NumStr(Lib.NodeNumber), 2, '0') + " ";
  line.append(text.substr(0, util::kLenStringMax));
  if (doorLog.sysopOnly) {
    platform::ReportBelowScreen(line);
    NoticeWithoutScreen(text, true);  // no screen either: standard error is all there is
    return 0;
  }
  line += "\r\n";
  // A missing log directory just loses the line; nothing else is affected.
  return platform::AppendToFile(platform::MapPath(name), line) ? 0 : 1;
}

// The log line now; the exit handler shows the text to the sysop.
void LogEndCause(std::string_view text) {
  LogWithoutNotice(text);  // standard error gets it with the run-time error's line
  core::Lib.EndCause = std::string(text);
}

// The log; past a missing screen too (a log of the sysop's terminal only has done that itself).
void LogFileProblem(std::string_view text) {
  WriteLog(text);
  if (!doorLog.sysopOnly) NoticeWithoutScreen(text, true);
}

}  // namespace bixo::door::session
