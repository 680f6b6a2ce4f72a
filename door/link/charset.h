#pragma once
// The line's character set for callers on UTF-8 terminals (BIXO_CHARSET=utf8). Out: bytes
// 80h-FFh become their CP437 glyphs in UTF-8; bytes below 80h, controls included, go as they
// are, so ANSI codes pass. AVATAR codes carry parameter bytes (the attribute of ^V^A, the
// character and count of ^Y, the corners of ^V^J ...) that the terminal reads as numbers, so
// while AVATAR is on the parameter bytes of every AVATAR command go unconverted. In: a
// table-driven UTF-8 decoder, fed byte by byte so a character split across reads is put
// together; a character with a CP437 glyph from 80h up becomes that byte, anything else made of
// several bytes (no CP437 form, a control glyph, an overlong or broken sequence) is dropped.
// Glyphs: the glyph-safe write sends a byte as its picture, never as a code. A UTF-8 caller gets
// every byte's glyph in UTF-8 (☺ for 01h, ◙ for 0Ah, ⌂ for 7Fh); a CP437 line has no byte of its
// own that draws a control byte's picture (terminals act on them, ignore them, or draw them only
// in some modes), so it gets a printable stand-in of one column in its place (see below).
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

// The byte a CP437 line gets for the glyph of c: c itself for 20h-7Eh and 80h-FFh; for a
// control byte a printable look-alike, never a byte a terminal acts on:
//   00h blank -> space        01h 02h faces -> 'o'      03h-06h card suits -> '*'
//   07h bullet -> F9h         08h 0Ah inverse dots -> DBh  09h ring -> 'o'
//   0Bh-0Fh signs, notes, sun -> '*'   10h 1Ah right -> '>'   11h 1Bh left -> '<'
//   12h 17h up-down -> '|'    13h double ! -> '!'       14h 15h pilcrow, section -> '*'
//   16h bar -> DCh            18h 1Eh up -> '^'         19h 1Fh down -> 'v'
//   1Ch right angle -> C0h    1Dh left-right -> '-'     7Fh house -> '^'
uint8_t Cp437GlyphStandIn(uint8_t c);

// Appends the glyph of CP437 byte c so that the caller's terminal draws it and nothing acts: in
// UTF-8 its Unicode glyph (every byte, controls included), else Cp437GlyphStandIn(c). It passes
// no AVATAR tracker: a glyph is never a command nor a command's parameter.
void Cp437GlyphToLine(bool utf8, uint8_t c, std::string& out);

}  // namespace bixo::door::link
