// The glyph-safe write over a real socket line, with and without BIXO_CHARSET=utf8: every one
// of the 256 CP437 bytes in its own column, the sysop's cell holding the byte, and the caller's
// terminal (libvterm, fed what came out of the socket) drawing its glyph with nothing acting: no
// bell, no cursor move, no scroll. AVATAR callers (which libvterm cannot read) are held to the
// exact bytes, so a glyph that looked like an AVATAR code to the line cannot leave the bytes
// after it unconverted.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "console_fixture.h"
#include <bixo/platform/cp437.h>
#include "door/link/charset.h"
#include "tests/support/case_names.h"
#include "tests/support/loopback.h"
#include "tests/support/vterm_terminal.h"

using namespace consoletest;
using namespace bixo::door::console;

namespace {

struct LineCase {
  const char* name;
  bool avatar;
  bool utf8;
};

// The 32 bytes row*32 .. row*32+31.
std::string ByteRow(int row) {
  std::string s;
  for (int c = 0; c < 32; ++c) s += char(row * 32 + c);
  return s;
}

class GlyphLine : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {
 protected:
  void SetUp() override {
    StartDoor(GetParam().avatar ? Caller::Avatar : Caller::Ansi);
    bixo::door::link::fossil.SendCharHook = nullptr;
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    setenv("BIXO_COM1", ("fd:" + std::to_string(fds_[0])).c_str(), 1);
    if (GetParam().utf8) setenv("BIXO_CHARSET", "utf8", 1);
    bixo::door::link::SetComPort(0);
    bixo::door::link::FossilInit();
    bixo::door::core::Lib.LocalMode = false;
    ASSERT_TRUE(bixo::door::link::CarrierPresent());
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    bixo::door::link::FossilDeinit();
    bixo::door::link::ResetLink();
    close(fds_[1]);
    unsetenv("BIXO_COM1");
    unsetenv("BIXO_CHARSET");
  }
  // Everything the door has sent so far; a local socket has it readable once written.
  std::string CallerReceives() {
    bixo::door::link::FlushTransmit();
    return testenv::ReadAvailable(fds_[1], 0);
  }
  int fds_[2] = {-1, -1};
};

// What the caller's line carries for the glyph of b, worked out from the glyph table and the
// header's list of stand-ins, not from the line's code.
std::string ExpectedOnLine(bool utf8, uint8_t b) {
  if (utf8) return bixo::platform::Cp437ToUtf8(b);
  static const std::string kStandIns =
      " oo****\xF9\xDBo\xDB*****><|!**\xDC|^v><\xC0-^v";
  return std::string(1, b == 0x7F ? '^' : b < 0x20 ? kStandIns[b] : char(b));
}

// The ANSI caller's terminal, rows 18-25 (so a line feed acting at the last row would scroll).
using GlyphLineAnsi = GlyphLine;
TEST_P(GlyphLineAnsi, EveryByteShowsItsGlyphOnBothScreensAndNothingActs) {
  const bool utf8 = GetParam().utf8;
  testsupport::VtermTerminal term;
  term.cp437 = !utf8;
  for (int r = 0; r < 8; ++r) {
    DoorGotoXY(1, uint8_t(18 + r));
    WriteStoredText(ByteRow(r));
  }
  term.Feed(CallerReceives());
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 32; ++c) {
      const uint8_t b = uint8_t(r * 32 + c);
      EXPECT_EQ(bixo::platform::CellAt(c, 17 + r).ch, b) << "sysop's cell of byte " << int(b);
      const std::string shown = ExpectedOnLine(utf8, b);
      const uint32_t want =
          utf8 ? bixo::platform::Cp437ToUnicode(b)
               : bixo::platform::Cp437ToUnicode(uint8_t(shown[0]));
      EXPECT_EQ(term.At(c, 17 + r).ch, want) << "caller's cell of byte " << int(b);
    }
  EXPECT_EQ(term.bells, 0);
  EXPECT_EQ(term.CursorCol(), 32);
  EXPECT_EQ(term.CursorRow(), 24);
  EXPECT_EQ(bixo::platform::WhereX(), 33);
  EXPECT_EQ(bixo::platform::WhereY(), 25);
  EXPECT_TRUE(term.Row(16).find_first_not_of(' ') == std::string::npos) << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Lines, GlyphLineAnsi,
                         ::testing::Values(LineCase{"Utf8", false, true},
                                           LineCase{"Cp437", false, false}),
                         testenv::ByName());

// The exact bytes of each write: the glyph forms of its bytes and nothing else. The last two
// texts begin with the glyphs of AVATAR's ^V^A and ^Y: the bytes after them are text.
using GlyphLineBytes = GlyphLine;
TEST_P(GlyphLineBytes, EachWriteSendsTheGlyphFormsOfItsBytesAlone) {
  std::vector<std::string> texts;
  for (int r = 0; r < 8; ++r) texts.push_back(ByteRow(r));
  texts.push_back("\x16\x01\xDB\xB0");
  texts.push_back("\x19\xC4\x05\xC4");
  DoorGotoXY(1, 1);
  CallerReceives();
  for (const std::string& text : texts) {
    DoorGotoXY(1, 5);
    CallerReceives();
    WriteStoredText(text);
    std::string want;
    for (char b : text) want += ExpectedOnLine(GetParam().utf8, uint8_t(b));
    EXPECT_EQ(Visible(CallerReceives()), Visible(want)) << "text " << Visible(text);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, GlyphLineBytes,
                         ::testing::Values(LineCase{"AnsiUtf8", false, true},
                                           LineCase{"AnsiCp437", false, false},
                                           LineCase{"AvatarUtf8", true, true},
                                           LineCase{"AvatarCp437", true, false}),
                         testenv::ByName());

}  // namespace
