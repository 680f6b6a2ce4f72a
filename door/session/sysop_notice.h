#pragma once
// The sysop's messages where there is no sysop screen, and the one log line of every end.
// With a sysop screen a message is shown there only, as it always was. Without one (standard
// output not a terminal, a line on standard input and output with no BIXO_CONSOLE, or a
// BIXO_CONSOLE that will not open) each message also goes to standard error as
// "DOOR: TEXT (REASON)" in UTF-8 and to the log as "TEXT (REASON)", so a door run by inetd,
// systemd or a BBS that gives it no console still leaves a trace. The first such message comes
// after one that says why: "No sysop screen (REASON): the sysop's messages go to standard
// error and the log". Messages that come before the log is known (the console's own,
// CONFIG.RA's) wait for it.
#include <string>
#include <string_view>

namespace bixo::door::session {

// The door runs without a sysop screen, for this reason ("standard output is not a terminal").
void SetNoSysopScreen(std::string reason);
// The headless message now rather than before the first message (once either way).
void TellNoSysopScreen();
// Whether there is no sysop screen, and why.
bool NoSysopScreen();
const std::string& NoSysopScreenReason();

// A message for the sysop: a line on the local screen (then, when given, the reason as a line
// of its own), and without a sysop screen on standard error and in the log as well.
void SysopNotice(std::string_view text, std::string_view reason = {});
// SysopNotice for a message that ends the start (no EXITINFO.BBS, a line that will not open):
// the end's log line names it.
void StartFailureNotice(std::string_view text, std::string_view reason = {});
// Only the part of SysopNotice that reaches past the screen, for a text shown (or logged)
// elsewhere already: standard error, and the log unless logged is set. Nothing with a screen.
void NoticeWithoutScreen(std::string_view text, bool logged);
// A line for the log that standard error, without a screen, gets once as errorText (which may
// say more): the run-time error's line, whichever way the log goes.
void LogWithNotice(std::string_view logText, std::string_view errorText);
// A line for the log only, never for standard error (where another message carries it), even
// when no file takes the log.
void LogWithoutNotice(std::string_view text);
// Whether the log is known (lines go straight to it) rather than waiting.
bool LogKnown();
// The log is known now (CONFIG.RA's, or the door's own): the messages that waited go to it.
void NoticeLogReady();

// The program's file name, which the log and standard error name the door by.
std::string DoorName();
// The end's one log line: "raptoets ended for Bea Uugmy: hang-up (SIGHUP)".
void LogSessionEnd();

}  // namespace bixo::door::session
