#pragma once
// The line's character set for callers on UTF-8 terminals (BIXO_CHARSET=utf8). Out: bytes
// 80h-FFh become their CP437 glyphs in UTF-8; bytes below 80h, controls included, go as they
// are, so ANSI codes pass. AVATAR codes carry parameter bytes (the attribute of ^V^A, the
// character and count of ^Y, the corners of ^V^J ...) that the terminal reads as numbers, so
// while AVATAR is on the parameter bytes of every AVATAR command go unconverted. In: a
// table-driven UTF-8 decoder, fed byte by byte so a character split across reads is put
// together; a character with a CP437 glyph from 80h up becomes that byte, anything else made of
// several bytes (no CP437 form, a control glyph, an overlong or broken sequence) is dropped.
#include <cstdint>
#include <string>

namespace bixo::door::link {

struct Utf8Decoder {
  uint8_t phase = 0;     // continuation bytes still expected
  uint32_t cp = 0;       // the code point so far
  uint32_t min = 0;      // smallest code point the sequence's length may carry
};

// Feeds one byte from the caller; returns the CP437 byte, or -1 when nothing is complete.
int Utf8ToCp437(Utf8Decoder& d, uint8_t b);

struct AvatarTracker {
  uint8_t phase = 0;     // plain text, after ^V, after ^V^Y, in parameters
  uint16_t left = 0;     // parameter bytes still to come
};

// Appends CP437 byte c for a UTF-8 caller: its glyph, or the byte itself (controls, ASCII,
// AVATAR parameters while avatar is on).
void Cp437ToLine(AvatarTracker& t, bool avatar, uint8_t c, std::string& out);

}  // namespace bixo::door::link
