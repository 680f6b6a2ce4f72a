// BIXO_CHARSET=utf8 lines: glyphs out, UTF-8 back in, AVATAR parameters left alone.
#include <cstdlib>

#include "door/core/library_state_internal.h"
#include "door/link/charset.h"
#include "door/link/fossil.h"
#include <bixo/platform/cp437.h>
#include "tests/door/link/line_fixture.h"

namespace bixo::door::link {
namespace {

using namespace linktest;

// The code point of the first UTF-8 character in s, or -1 when s is not exactly one.
long DecodeOne(const std::string& s) {
  if (s.empty()) return -1;
  uint8_t b = uint8_t(s[0]);
  size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (n == 0 || s.size() != n) return -1;
  long cp = n == 1 ? b : b & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((uint8_t(s[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (uint8_t(s[i]) & 0x3F);
  }
  return cp;
}

bool GlyphTableReady() { return bixo::platform::Cp437ToUnicode(0xC9) == U'\u2554'; }

class Utf8Line : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (!GlyphTableReady()) GTEST_SKIP() << "CP437 glyph table not in yet";
    setenv("BIXO_CHARSET", "UTF8", 1);
    l = &Keep(SocketPairLine());
    OpenDoorLine(l->setting);
  }
  Line* l = nullptr;
};

TEST_F(Utf8Line, UpperHalfGoesOutAsGlyphsAndComesBack) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    RemoteSendChar(uint8_t(b));
    FlushTransmit();
    ASSERT_TRUE(Readable(l->caller, kGenerousMs));
    std::string glyph = ReadAvailable(l->caller);
    long cp = DecodeOne(glyph);
    EXPECT_GE(cp, 0x80) << std::hex << b;
    EXPECT_EQ(char32_t(cp), bixo::platform::Cp437ToUnicode(uint8_t(b))) << std::hex << b;
    WriteBytes(l->caller, glyph);
    EXPECT_EQ(DoorReceive(1), std::string(1, char(b))) << std::hex << b;
  }
  // A few that frames and the game depend on, spelled out.
  struct { uint8_t b; const char* utf8; } known[] = {
      {0xC9, "\u2554"}, {0xBA, "\u2551"}, {0xFE, "\u25A0"}, {0x82, "\u00E9"}, {0xDB, "\u2588"}};
  for (auto& k : known) {
    RemoteSendChar(k.b);
    FlushTransmit();
    EXPECT_EQ(ReadBytes(l->caller, std::string(k.utf8).size()), k.utf8);
  }
}

TEST_F(Utf8Line, ControlsAndAnsiPassUnchanged) {
  std::string low;
  for (int b = 0; b < 0x80; ++b) low.push_back(char(b));
  low += "\x1B[1;33m\x1B[2J";
  RemoteSend(low);
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l->caller, low.size()), low);
  WriteBytes(l->caller, low);
  EXPECT_EQ(DoorReceive(low.size()), low);
}

TEST_F(Utf8Line, AvatarParametersStayBytes) {
  core::Lib.AvatarMode = true;
  struct Case { const char* name; std::string out, line; };
  const Case cases[] = {
      {"attribute", "\x16\x01\x9F\xC9", "\x16\x01\x9F\u2554"},
      {"repeat char", "\x19\xCD\x05\xCD", "\x19\xCD\x05\u2550"},
      {"goto", "\x16\x08\x81\x82\x82", "\x16\x08\x81\x82\u00E9"},
      {"clear area", "\x16\x0C\x8F\x90\x91\x91", "\x16\x0C\x8F\x90\x91\u00E6"},
      {"pattern", std::string("\x16\x19\x02\xB0\xB1\x03\xB2", 7),
       std::string("\x16\x19\x02\xB0\xB1\x03", 6) + "\u2593"},
      {"no parameters", "\x16\x02\xB0", "\x16\x02\u2591"},
  };
  for (const Case& c : cases) {
    RemoteSend(c.out);
    FlushTransmit();
    EXPECT_EQ(ReadBytes(l->caller, c.line.size()), c.line) << c.name;
  }
  core::Lib.AvatarMode = false;  // without AVATAR, ^Y is just a control
  RemoteSend("\x19\xCD");
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l->caller, 4), "\x19\u2550");
}

TEST_F(Utf8Line, CharacterSplitBetweenTwoReads) {
  WriteBytes(l->caller, "a\xE2\x95");  // the first two bytes of U+2554
  EXPECT_EQ(DoorReceive(1), "a");
  EXPECT_FALSE(RemoteCharReady());
  WriteBytes(l->caller, "\x94z");
  EXPECT_EQ(DoorReceive(2), "\xC9z");
}

TEST_F(Utf8Line, WhatHasNoCp437FormIsDropped) {
  // Euro sign, emoji, a control glyph, overlong 'A', surrogate, stray continuation, broken lead.
  WriteBytes(l->caller,
             "1\xE2\x82\xAC" "2\xF0\x9F\x98\x80" "3\xE2\x98\xBA" "4\xC1\x81" "5\xED\xA0\x80"
             "6\x80" "7\xE2\x95" "8");
  EXPECT_EQ(DoorReceive(8), "12345678");
  EXPECT_FALSE(RemoteCharReady());
}

TEST_F(Utf8Line, TelnetAndUtf8Together) {
  ResetLink();
  setenv("BIXO_TELNET_OFFER", "no", 1);  // on the line only the bytes of this test
  Line& t = Keep(SocketPairLine(true));
  OpenDoorLine(t.setting);
  core::Lib.AvatarMode = true;
  RemoteSend("\x16\x01\xFF\xFF");  // the attribute byte FFh still needs its IAC doubled
  FlushTransmit();
  std::string want = "\x16\x01\xFF\xFF\u00A0";
  EXPECT_EQ(ReadBytes(t.caller, want.size()), want);
  WriteBytes(t.caller, "\xE2\x95\xFF\xFB\x01\x94");  // negotiation inside a character
  EXPECT_EQ(DoorReceive(1), "\xC9");
}

TEST(Utf8Decoder, DefaultCharsetLeavesBytesAlone) {
  Utf8Decoder d;
  EXPECT_EQ(Utf8ToCp437(d, 'A'), 'A');
  EXPECT_EQ(Utf8ToCp437(d, 0xC3), -1);
  EXPECT_EQ(Utf8ToCp437(d, 'B'), 'B');  // broken sequence dropped, next byte kept
}

}  // namespace
}  // namespace bixo::door::link
