#pragma once
// The status line's parts that only the library and its tests use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/sysop/status_line.h>

namespace bixo::door::sysop {

// The two lines of a page as built (tests), before padding to 80.
void BuildStatusPage(int page, std::string& line1, std::string& line2);
}  // namespace bixo::door::sysop
