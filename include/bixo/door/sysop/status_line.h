#pragma once
// The sysop's status line: ten pages on rows 24 and 25 of the local screen, written straight
// into the cells; it never reaches the caller.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::sysop {

// How the status line shows whether the sysop can be paged.
constexpr const char* PageStateNames[2] = {"OFF", "ON"};

// Draws page 1..10, or page 1..10 again even when it is on screen already (11..20); any other
// value, or the page on screen, leaves the status line alone.
void DrawStatusLine(uint8_t page);
// A door's own text on the status line: page 8, which is a blank bar without it, shows these
// two lines (each cut to 80 columns) in the status line's colours; when page 8 is on screen it
// is drawn again at once. The sysop's F8 shows it, or the door's DrawStatusLine(8). Empty
// lines give the blank bar back.
void SetDoorStatusText(std::string_view line1, std::string_view line2);
// The caller's age in whole years from the session record's birth date; 0 for a malformed date.
uint8_t CallerAge();
// The status line's colours from CONFIG.RA, as a PC attribute.
uint8_t StatusAttr();
// The colours of its highlighted parts, blinking.
uint8_t HighlightAttr();

}  // namespace bixo::door::sysop
