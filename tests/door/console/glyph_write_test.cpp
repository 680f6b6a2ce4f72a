// The glyph-safe write against Write, over every byte of code page 437 on a started ANSI and
// AVATAR door with every code on: the sysop's screen shows each byte's glyph in its own column,
// and the caller gets no byte that a terminal acts on. Write itself carries out the codes its
// header lists (the AVATAR repeat of an arrow glyph is the example).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "platform/screen.h"
#include "tests/support/test_env.h"

namespace {

std::string sent;
void Capture(uint8_t c) { sent += char(c); }

struct GlyphWrite : ::testing::TestWithParam<bool> {
  void SetUp() override {
    sent.clear();
    testenv::StartCapturedDoor(true, GetParam(), Capture);
  }
  void TearDown() override {
    testenv::StopCapturedDoor();
    testenv::ResetDoor();
  }
};

TEST_P(GlyphWrite, EveryByteShowsAsItsGlyphAndNoneActsOnTheCaller) {
  for (int row = 0; row < 8; ++row) {
    std::string bytes;
    for (int col = 0; col < 32; ++col) bytes += char(row * 32 + col);
    bixo::door::console::DoorGotoXY(1, uint8_t(row + 1));
    sent.clear();
    bixo::door::console::WriteStoredText(bytes);
    for (int col = 0; col < 32; ++col)
      EXPECT_EQ(bixo::platform::CellAt(col, row).ch, uint8_t(row * 32 + col)) << row << "," << col;
    // What the caller got: the cursor move aside, no control byte but the escape sequences of
    // the channel's own colour and cursor codes, and one character for every byte.
    std::string shown;
    for (size_t i = 0; i < sent.size(); ++i) {
      const uint8_t c = uint8_t(sent[i]);
      if (c == 0x1B) {  // the channel's own ANSI code: skip to its final byte
        while (i + 1 < sent.size() && !std::isalpha(uint8_t(sent[++i]))) {}
        continue;
      }
      if (c == 0x16) { i += 2; continue; }  // the channel's own AVATAR colour or position
      ASSERT_FALSE(c < 0x20 || c == 0x7F) << "byte " << int(c) << " reached the caller";
      shown += char(c);
    }
    EXPECT_EQ(shown.size(), 32u) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Callers, GlyphWrite, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avatar" : "Ansi"; });

// Write acts on ^Y: the arrow glyph 19h with the next two bytes is AVATAR's repeat on the
// sysop's screen, so the glyph itself does not show there.
TEST(GlyphWriteContrast, WriteCarriesOutTheRepeatCode) {
  sent.clear();
  testenv::StartCapturedDoor(true, true, Capture);
  bixo::door::console::DoorGotoXY(1, 1);
  bixo::door::console::Write(std::string("\x19" "x\x05", 3));
  EXPECT_EQ(bixo::platform::CellAt(0, 0).ch, uint8_t('x'));
  EXPECT_EQ(bixo::platform::CellAt(4, 0).ch, uint8_t('x'));
  testenv::StopCapturedDoor();
  testenv::ResetDoor();
}

}  // namespace
