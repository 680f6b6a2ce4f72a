#pragma once
// The clock as text, for the log, the status line and the session record.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <bixo/util/text_helpers.h>

namespace bixo::door::core {

// Today's date as MM-DD-YY.
util::LenString DateString();
// The time of day as HH:MM, with ":SS" and/or ".hh" when asked for.
util::LenString TimeString(bool seconds = false, bool hundredths = false);

}  // namespace bixo::door::core
