#pragma once
// The sysop's status line: ten pages on rows 24 and 25 of the local screen, written straight
// into the cells; it never reaches the caller.
#include <cstdint>
#include <string>

namespace door::sysop {

constexpr const char* PageStateNames[2] = {"OFF", "ON"};

void DrawStatusLine(uint8_t page);
uint8_t CallerAge();
// The two lines of a page as built (tests), before padding to 80.
void BuildStatusPage(int page, std::string& line1, std::string& line2);
// Attributes from CONFIG.RA.
uint8_t StatusAttr();
uint8_t HighlightAttr();

}  // namespace door::sysop
