#pragma once
// Code page 437 and Unicode: every byte's glyph (also the glyphs of 01h-1Fh and 7Fh).
#include <bixo/version.h>
#include <cstdint>
#include <string>

namespace bixo::platform {

// The Unicode code point of the glyph of a CP437 byte.
char32_t Cp437ToUnicode(uint8_t b);
// The glyph of a CP437 byte as UTF-8.
std::string Cp437ToUtf8(uint8_t b);
// The CP437 byte whose glyph (or control, below 20h and 7Fh) is the code point; -1 when none.
int UnicodeToCp437(char32_t cp);

}  // namespace bixo::platform
