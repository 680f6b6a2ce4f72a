#pragma once
// The door's lines in the BBS's activity log (the file named in CONFIG.RA).
#include <string_view>

namespace door::session {

// Appends one line; 0 when written and closed without error. Errors are swallowed.
int WriteLog(std::string_view text);

}  // namespace door::session
