// Code page 437 glyphs: the table against known glyphs, and the way back.
#include <bixo/platform/cp437.h>

#include <gtest/gtest.h>

#include <set>

using namespace bixo::platform;

TEST(Cp437, KnownGlyphsAsUtf8) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},   {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x07, "•"}, {0x08, "◘"},
      {0x09, "○"},  {0x0A, "◙"}, {0x0D, "♪"}, {0x0F, "☼"}, {0x10, "►"}, {0x14, "¶"},
      {0x15, "§"},  {0x1B, "←"}, {0x1C, "∟"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"},
      {0x7E, "~"},  {0x7F, "⌂"}, {0x80, "Ç"}, {0x82, "é"}, {0x9E, "₧"}, {0xB0, "░"},
      {0xBA, "║"},  {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"},
      {0xFB, "√"},  {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "glyph used twice: " << b;
    EXPECT_EQ(UnicodeToCp437(cp), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(0x0A), 0x0A);  // controls stand for themselves
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign is not in the code page
}
