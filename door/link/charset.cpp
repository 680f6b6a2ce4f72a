// CP437 <-> UTF-8 on the line. The decoder is a small table over byte classes (ASCII,
// continuation, lead of 2, 3 or 4 bytes, never valid); a sequence broken by a byte that is not a
// continuation is dropped and that byte starts afresh. The AVATAR tracker knows how many
// parameter bytes each command takes: level 0 ^Y ch n and ^V followed by a command byte (01h
// attr, 08h row col, 0Ah/0Bh five bytes, 0Ch three, 0Dh four, ^V^Y length pattern count).
// A glyph sent as a glyph goes around the tracker; for a CP437 line each control byte has one
// printable stand-in in a table of 32 (7Fh's is written out).
#include "door/link/charset.h"

#include <bixo/platform/cp437.h>

namespace bixo::door::link {

namespace {

enum ByteClass : uint8_t { bAscii, bCont, bLead2, bLead3, bLead4, bBad, kClasses };
enum Action : uint8_t { kEmitAscii, kDropByte, kStart2, kStart3, kStart4, kAdd, kAbandon };

ByteClass ClassOf(uint8_t b) {
  if (b < 0x80) return bAscii;
  if (b < 0xC0) return bCont;
  if (b < 0xC2) return bBad;  // C0h, C1h only ever start overlong forms
  if (b < 0xE0) return bLead2;
  if (b < 0xF0) return bLead3;
  if (b < 0xF5) return bLead4;
  return bBad;
}

// Row 0: no sequence open; row 1: inside one. A non-continuation inside a sequence abandons it
// and is then taken again from row 0.
constexpr Action kTable[2][kClasses] = {
    {kEmitAscii, kDropByte, kStart2, kStart3, kStart4, kDropByte},
    {kAbandon, kAdd, kAbandon, kAbandon, kAbandon, kAbandon},
};

int Finish(uint32_t cp, uint32_t min) {
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  int b = platform::UnicodeToCp437(char32_t(cp));
  return b >= 0x80 && b <= 0xFF ? b : -1;
}

enum AvatarPhase : uint8_t { kText, kAfterCtrlV, kPatternLength, kParams };

// Parameter bytes of ^V <command>.
uint8_t AvatarParams(uint8_t command) {
  switch (command) {
    case 0x01: return 1;
    case 0x08: return 2;
    case 0x0A: case 0x0B: return 5;
    case 0x0C: return 3;
    case 0x0D: return 4;
    default: return 0;
  }
}

}  // namespace

// Advances the decoder by one byte.
int Utf8ToCp437(Utf8Decoder& d, uint8_t b) {
  for (;;) {
    switch (kTable[d.phase ? 1 : 0][ClassOf(b)]) {
      case kEmitAscii: return b;
      case kDropByte: return -1;
      case kStart2: d.phase = 1; d.cp = b & 0x1F; d.min = 0x80; return -1;
      case kStart3: d.phase = 2; d.cp = b & 0x0F; d.min = 0x800; return -1;
      case kStart4: d.phase = 3; d.cp = b & 0x07; d.min = 0x10000; return -1;
      case kAdd:
        d.cp = (d.cp << 6) | (b & 0x3F);
        if (--d.phase) return -1;
        return Finish(d.cp, d.min);
      case kAbandon: d.phase = 0; continue;
    }
    return -1;
  }
}

namespace {

// The printable look-alike of every control byte's glyph, 00h-1Fh.
constexpr uint8_t kStandIns[32] = {
    ' ', 'o', 'o', '*', '*', '*', '*', 0xF9, 0xDB, 'o', 0xDB, '*', '*', '*', '*', '*',
    '>', '<', '|', '!', '*', '*', 0xDC, '|', '^', 'v', '>', '<', 0xC0, '-', '^', 'v',
};

}  // namespace

// The byte itself when printable, else its stand-in.
uint8_t Cp437GlyphStandIn(uint8_t c) {
  if (c < 0x20) return kStandIns[c];
  return c == 0x7F ? uint8_t('^') : c;
}

// The glyph in UTF-8, or the CP437 stand-in.
void Cp437GlyphToLine(bool utf8, uint8_t c, std::string& out) {
  if (utf8) platform::AppendCp437Utf8(out, c);
  else out.push_back(char(Cp437GlyphStandIn(c)));
}

// Converts one outgoing byte, leaving AVATAR parameters alone.
void Cp437ToLine(AvatarTracker& t, bool avatar, uint8_t c, std::string& out) {
  bool raw = false;
  if (!avatar) {
    t = AvatarTracker{};
  } else {
    switch (t.phase) {
      case kText:
        if (c == 0x16) t.phase = kAfterCtrlV;
        else if (c == 0x19) { t.phase = kParams; t.left = 2; }
        break;
      case kAfterCtrlV:
        raw = true;
        if (c == 0x19) t.phase = kPatternLength;
        else if ((t.left = AvatarParams(c)) != 0) t.phase = kParams;
        else t.phase = kText;
        break;
      case kPatternLength:  // the pattern's bytes, then the repeat count
        raw = true;
        t.left = uint16_t(c + 1);
        t.phase = kParams;
        break;
      case kParams:
        raw = true;
        if (--t.left == 0) t.phase = kText;
        break;
    }
  }
  if (c < 0x80 || raw) out.push_back(char(c));
  else platform::AppendCp437Utf8(out, c);
}

}  // namespace bixo::door::link
