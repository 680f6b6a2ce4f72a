#pragma once
// Code page 437 and Unicode: every byte's glyph (also the glyphs of 01h-1Fh and 7Fh).
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>

namespace bixo::platform {

// The Unicode code point of the glyph of a CP437 byte.
char32_t Cp437ToUnicode(uint8_t b);
// The glyph of a CP437 byte as UTF-8.
std::string Cp437ToUtf8(uint8_t b);
// The same appended to out, with no string of its own (for output built at every frame).
void AppendCp437Utf8(std::string& out, uint8_t b);
// The CP437 byte whose glyph (or control, below 20h and 7Fh) is the code point; -1 when none.
int UnicodeToCp437(char32_t cp);

}  // namespace bixo::platform
