#pragma once
// The door's lines in the BBS's activity log (the file named in CONFIG.RA).
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <string>
#include <string_view>

namespace bixo::door::session {

// Appends one line; 0 when written and closed without error. Errors are swallowed.
int WriteLog(std::string_view text);

// Why the door is about to end with a run-time error (a file and the system's reason): written
// to the log now, before the run-time error's own line, and shown on the sysop's screen at the
// end, where it stays above the run-time error's line.
void LogEndCause(std::string_view text);
// A line about a file of the door's that could not be used (a wall line not saved, a link
// refused): the log, and standard error as well when there is no sysop screen.
void LogFileProblem(std::string_view text);

}  // namespace bixo::door::session
