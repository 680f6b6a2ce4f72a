#pragma once
// The clock as text, for the log, the status line and the session record.
#include <bixo/version.h>
#include <bixo/util/text_helpers.h>

namespace bixo::door::core {

// Today's date as MM-DD-YY.
util::LenString DateString();
// The time of day as HH:MM, with ":SS" and/or ".hh" when asked for.
util::LenString TimeString(bool seconds = false, bool hundredths = false);

}  // namespace bixo::door::core
