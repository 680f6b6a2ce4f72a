#pragma once
// Dates as the caller reads them, in the caller's date style from the session record.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::texts {

// A MM-DD-YY date (DateString's; its first 8 characters count) in a date style: 0 the caller's
// own (DateFormat of the session record), 1 DD-MM-YY, 2 MM-DD-YY, 3 YY-MM-DD, 4 (and any other)
// DD-Mmm-YY with the month's name in the caller's language. Always 9 characters, the last a
// space in styles 1 to 3; "Invalid  " for a text that is no date.
std::string DateText(std::string_view date, uint8_t style = 0);

}  // namespace bixo::door::texts
