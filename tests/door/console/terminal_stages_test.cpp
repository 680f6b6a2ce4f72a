// The local screen after ANSI and AVATAR streams written through the output channel, and what
// the caller receives for the AVATAR commands.
#include "console_fixture.h"
#include "tests/support/case_names.h"
#include "door/console/screen_control_internal.h"
#include "door/core/ra_records_internal.h"

using namespace consoletest;
using namespace bixo::door::console;
using namespace std::string_literals;

namespace {

struct AnsiCase {
  const char* name;
  std::vector<std::string> writes;   // separate statements (sequences may be split)
  int cursorX, cursorY;
  uint8_t attr;
  const char* row1;                  // start of local row 1, or null
};
// How a row shows in a failure message.
void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.name; }


class AnsiStream : public ConsoleTest, public ::testing::WithParamInterface<AnsiCase> {};

TEST_P(AnsiStream, LocalScreen) {
  const AnsiCase& c = GetParam();
  StartDoor(Caller::Ansi);
  for (const std::string& w : c.writes) Write(w);
  EXPECT_EQ(bixo::platform::WhereX(), c.cursorX) << c.name;
  EXPECT_EQ(bixo::platform::WhereY(), c.cursorY) << c.name;
  EXPECT_EQ(bixo::platform::screen.TextAttr, c.attr) << c.name;
  EXPECT_EQ(screenControl.RemoteAttr, c.attr) << c.name;
  if (c.row1) {
    EXPECT_EQ(LocalRow(1).substr(0, strlen(c.row1)), c.row1) << c.name;
  }
  // Everything written reaches the caller unchanged.
  std::string all;
  for (const std::string& w : c.writes) all += w;
  EXPECT_EQ(Visible(Sent()), Visible(all)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiStream,
    ::testing::Values(
        AnsiCase{"2J clears", {"abc\x1b[2J"}, 1, 1, 7, "   "},
        AnsiCase{"J and 0J keep", {"abc\x1b[J\x1b[0J"}, 4, 1, 7, "abc"},
        AnsiCase{"colours", {"\x1b[1;33;44mX"}, 2, 1, 0x1E, "X"},
        AnsiCase{"position", {"\x1b[5;10H"}, 10, 5, 7, nullptr},
        AnsiCase{"home", {"\x1b[5;10H\x1b[H"}, 1, 1, 7, nullptr},
        AnsiCase{"row omitted", {"\x1b[;5H"}, 5, 1, 7, nullptr},
        AnsiCase{"split sequence", {"\x1b[1;3", "3mY"}, 2, 1, 0x0E, "Y"},
        AnsiCase{"split after ESC", {"ab\x1b", "[0;32mc"}, 4, 1, 0x02, "abc"},
        AnsiCase{"abandoned parameter", {"\x1b[300mX"}, 3, 1, 7, "mX"},
        AnsiCase{"255 is kept", {"\x1b[255;1mX"}, 2, 1, 0x0F, "X"},
        AnsiCase{"ESC without bracket reuses parameters", {"\x1b[3;4Hxx\x1bH"}, 4, 3, 7, nullptr},
        AnsiCase{"up past the top does nothing", {"\x1b[2;5H\x1b[2A"}, 5, 2, 7, nullptr},
        AnsiCase{"left past column 1 does nothing", {"\x1b[2;3H\x1b[3D"}, 3, 2, 7, nullptr},
        AnsiCase{"relative moves", {"\x1b[5;5H\x1b[2A\x1b[3C\x1b[B\x1b[D"}, 7, 4, 7, nullptr},
        AnsiCase{"save and restore", {"\x1b[4;9H\x1b[s\x1b[H\x1b[u"}, 9, 4, 7, nullptr},
        AnsiCase{"clear to end of line", {"abcdef\x1b[1;3H\x1b[K"}, 3, 1, 7, "ab    "},
        AnsiCase{"unknown letters draw nothing", {"a\x1b[6n\x1b[1Pb"}, 3, 1, 7, "ab"},
        AnsiCase{"reverse and reset", {"\x1b[7mR\x1b[0mN"}, 3, 1, 0x07, "RN"},
        AnsiCase{"blink kept by colour", {"\x1b[5;31m"}, 1, 1, 0x84, nullptr},
        AnsiCase{"25 takes colour before", {"\x1b[1;32m\x1b[5;25m"}, 1, 1, 0x0A, nullptr},
        AnsiCase{"25 ignores changes earlier in the sequence", {"\x1b[1;32m\x1b[31;22;25m"}, 1, 1,
                 0x0A, nullptr},
        AnsiCase{"4 is blue without bright and blink", {"\x1b[1;5;44m\x1b[4m"}, 1, 1, 0x11, nullptr},
        AnsiCase{"8 is black on black", {"\x1b[1;5;44m\x1b[8m"}, 1, 1, 0x00, nullptr},
        AnsiCase{"more than 100 parameters", {"\x1b[" + std::string(150, ';') + "1mZ"}, 2, 1, 0x07,
                 "Z"}),
    testenv::ByName());

TEST_F(ConsoleTest, AnsiInsertAndDeleteLines) {
  StartDoor(Caller::Ansi);
  Write("one\r\ntwo\r\nthree\x1b[2;1H\x1b[L");
  EXPECT_EQ(LocalRow(2).substr(0, 5), "     ");
  EXPECT_EQ(LocalRow(3).substr(0, 3), "two");
  Write("\x1b[2M");
  EXPECT_EQ(LocalRow(2).substr(0, 5), "three");
}

TEST_F(ConsoleTest, AvatarCursorToSendsTheWholeCommand) {
  StartDoor(Caller::Avatar);
  Write("\x16\x08");
  EXPECT_EQ(Sent(), "");                   // still collecting
  Write("\x05\x0a");
  EXPECT_EQ(bixo::platform::WhereX(), 10);
  EXPECT_EQ(bixo::platform::WhereY(), 5);
  EXPECT_EQ(Visible(Sent()), Visible("\x16\x08\x05\x0a"));
  EXPECT_TRUE(stages.AvatarSeq.empty());
}

TEST_F(ConsoleTest, AvatarNonCommandsGoOnAsText) {
  StartDoor(Caller::Avatar);
  Write("\x16\x16Z\x16\x0fQ");
  EXPECT_EQ(Visible(Sent()), Visible("\x16\x16Z\x16\x0fQ"));
  EXPECT_EQ(LocalRow(1).substr(0, 6), "\x16\x16Z\x16\x0fQ");
}

TEST_F(ConsoleTest, AvatarRepeatPatternIsWrittenThroughTheChannel) {
  StartDoor(Caller::Avatar);
  Write("<\x16\x19\x02" "ab\x03>");
  EXPECT_EQ(Sent(), "<ababab>");
  EXPECT_EQ(LocalRow(1).substr(0, 8), "<ababab>");
  // A pattern with colour codes in it: they reach the caller and the screen each time.
  Sent().clear();
  Write("\x16\x19\x04\x16\x01\x0e" "c\x02");
  EXPECT_EQ(Visible(Sent()), Visible("\x16\x01\x0e" "c\x16\x01\x0e" "c"));
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x0e);
}

TEST_F(ConsoleTest, AvatarRepeatPatternsNestOnceOnly) {
  StartDoor(Caller::Avatar);
  const std::string inner = "\x16\x19\x01x\x03";           // xxx
  Write("\x16\x19\x05" + inner + "\x02");                   // twice: a pattern in a pattern
  EXPECT_EQ(Sent(), "xxxxxx");
  // One level deeper is dropped, so a small file cannot make the door write for hours.
  Sent().clear();
  const std::string middle = "\x16\x19\x05" + inner + "\xff";
  Write("\x16\x19\x09" + middle + "\xff" + "end");
  EXPECT_EQ(Sent(), "end");
  EXPECT_EQ(stages.repeatDepth, 0);
  EXPECT_TRUE(stages.AvatarSeq.empty());
  // One level writes no more than the outer pattern could without nesting: nine bytes give
  // 2295 at the most, not 255 times 255 times five.
  Sent().clear();
  Write("\x16\x19\x09" "\x16\x19\x05" "abcde" "\xff" "\xff");
  EXPECT_LE(Sent().size(), 9u * 255u);
  EXPECT_GE(Sent().size(), 2000u);
  EXPECT_EQ(stages.repeatDepth, 0);
}

TEST_F(ConsoleTest, AvatarPatternTooLongToCompleteIsDropped) {
  StartDoor(Caller::Avatar);
  // k = 252 needs 256 bytes: the command is dropped at 255 and what follows is text again.
  Write("\x16\x19\xfc" + std::string(252, 'p'));
  EXPECT_TRUE(stages.AvatarSeq.empty());
  EXPECT_EQ(Sent(), "");
  Write("q");
  EXPECT_EQ(Sent(), "q");
  EXPECT_EQ(LocalRow(1).substr(0, 2), "q ");
}

TEST_F(ConsoleTest, AvatarFormFeedClearsInCyan) {
  StartDoor(Caller::Avatar);
  DoorTextColor(12);
  Write("junk\x0c");
  EXPECT_EQ(Visible(Sent()), Visible("\x16\x01\x0cjunk\x16\x01\x03\x0c"));
  EXPECT_EQ(LocalRow(1), std::string(80, ' '));
  EXPECT_EQ(bixo::platform::CellAt(0, 0).attr, 3);
  EXPECT_EQ(screenControl.RemoteAttr, 3);
}

TEST_F(ConsoleTest, AvatarFillAreaIsCutAtColumn80) {
  StartDoor(Caller::Avatar);
  bixo::platform::GotoXY(78, 2);
  Write("\x16\x0d\x1f#\x03\x05");
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(LocalRow(row).substr(76), " ###") << row;
    EXPECT_EQ(bixo::platform::CellAt(79, row - 1).attr, 0x1f);
  }
  EXPECT_EQ(LocalRow(5).substr(76), "    ");
  EXPECT_EQ(bixo::platform::WhereX(), 78);
  EXPECT_EQ(bixo::platform::WhereY(), 2);
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x1f);
  EXPECT_EQ(Visible(Sent()), Visible("\x16\x0d\x1f#\x03\x05"));
}

TEST_F(ConsoleTest, AvatarFillAreaStopsAtTheLastUsableRow) {
  StartDoor(Caller::Avatar);
  bixo::door::core::WritableExitInfo().SetStatusLinePage(2);
  bixo::platform::GotoXY(1, 22);
  Write("\x16\x0d\x07*\x09\x02");
  EXPECT_EQ(LocalRow(23).substr(0, 3), "** ");
  EXPECT_EQ(LocalRow(24).substr(0, 3), "   ");
}

TEST_F(ConsoleTest, AvatarInsertModePushesTheLineUntilAnotherCommand) {
  StartDoor(Caller::Avatar);
  Write("abcdef\x16\x08\x01\x03\x16\x09X");
  EXPECT_EQ(LocalRow(1).substr(0, 8), "abXcdef ");
  EXPECT_TRUE(stages.AvatarInsertMode);
  Write("\r");   // CR moves without pushing
  EXPECT_EQ(LocalRow(1).substr(0, 8), "abXcdef ");
  Write("\t");   // nor does TAB, which is drawn over the a
  EXPECT_EQ(LocalRow(1).substr(0, 8), "\tbXcdef ");
  Write("\r");
  Write("\x16\x06Y");   // any other command ends insert mode: Y overwrites
  EXPECT_FALSE(stages.AvatarInsertMode);
  EXPECT_EQ(LocalRow(1).substr(0, 8), "\tYXcdef ");
  Write("\x16\x09");
  DoorGotoXY(1, 1);     // an AVATAR code sent by the screen control ends it too
  EXPECT_FALSE(stages.AvatarInsertMode);
  Write("\x16\x09");
  DoorTextColor(12);
  EXPECT_FALSE(stages.AvatarInsertMode);
}

TEST_F(ConsoleTest, AvatarCommandsOnTheLocalScreen) {
  StartDoor(Caller::Avatar);
  Write("abcdef\x16\x08\x01\x02\x16\x0e");       // delete the b
  EXPECT_EQ(LocalRow(1).substr(0, 6), "acdef ");
  Write("\x16\x07");                             // clear to end of line from column 2
  EXPECT_EQ(LocalRow(1).substr(0, 6), "a     ");
  Write("\x19=\x05");                            // repeat character
  EXPECT_EQ(LocalRow(1).substr(0, 7), "a===== ");
  Write("\x16\x01\x9e\x16\x02");                 // attribute without blink, then blink
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x9e);
  Write("\x16\x08\x03\x4f\x16\x0c\x9f\x01\x05");   // clear area: columns 79-80, no blink
  EXPECT_EQ(bixo::platform::CellAt(79, 2).attr, 0x1f);
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x1f);
  EXPECT_EQ(screenControl.RemoteAttr, 0x1f);
  bixo::platform::screen.TextAttr = 0x4e;                            // a local-only colour
  Write("\x16\x08\x01\x4f\x16\x0e");             // delete at column 79
  EXPECT_EQ(bixo::platform::CellAt(79, 0).attr, 0x1f);             // the blank takes RemoteAttr
  Write("\x16\x08\x05\x05\x16\x03\x16\x05");     // up, left
  EXPECT_EQ(bixo::platform::WhereX(), 4);
  EXPECT_EQ(bixo::platform::WhereY(), 4);
  Write("\x16\x08\x01\x01\x16\x03\x16\x05");     // off the window: nothing
  EXPECT_EQ(bixo::platform::WhereX(), 1);
  EXPECT_EQ(bixo::platform::WhereY(), 1);
}

TEST_F(ConsoleTest, AvatarScrollAreaMovesOnlyTheRectangle) {
  StartDoor(Caller::Avatar);
  for (int r = 1; r <= 5; ++r) {
    bixo::platform::GotoXY(1, r);
    Write(std::string(10, char('0' + r)));
  }
  bixo::platform::GotoXY(20, 20);
  Write("\x16\x0a\x01\x02\x03\x04\x06");          // up 1: rows 2-4, columns 3-6
  EXPECT_EQ(LocalRow(1).substr(0, 10), "1111111111");
  EXPECT_EQ(LocalRow(2).substr(0, 10), "2233332222");
  EXPECT_EQ(LocalRow(3).substr(0, 10), "3344443333");
  EXPECT_EQ(LocalRow(4).substr(0, 10), "44    4444");
  EXPECT_EQ(LocalRow(5).substr(0, 10), "5555555555");
  EXPECT_EQ(bixo::platform::WhereX(), 20);
  EXPECT_EQ(bixo::platform::WhereY(), 20);
  EXPECT_EQ(bixo::platform::screen.winLeft, 1);
  EXPECT_EQ(bixo::platform::screen.winBottom, 25);

  Write("\x16\x0b\x02\x00\x00\x02\x03"s);          // down 2, zeros taken as 1
  EXPECT_EQ(LocalRow(1).substr(0, 4), "   1");
  EXPECT_EQ(LocalRow(2).substr(0, 4), "   3");
  Write("\x16\x0a\x00\x01\x01\x01\x50"s);          // n = 0 clears the area
  EXPECT_EQ(LocalRow(1), std::string(80, ' '));
}

TEST_F(ConsoleTest, AvatarScrollAreaStaysAboveTheStatusLine) {
  StartDoor(Caller::Avatar);
  bixo::door::core::WritableExitInfo().SetStatusLinePage(2);
  for (int r = 20; r <= 25; ++r) bixo::platform::CellAt(0, r - 1).ch = uint8_t('a' + r - 20);
  Write("\x16\x0a\x01\x14\x01\x19\x50");        // up 1: rows 20-25 asked, 20-23 moved
  EXPECT_EQ(LocalRow(20)[0], 'b');
  EXPECT_EQ(LocalRow(22)[0], 'd');
  EXPECT_EQ(LocalRow(23)[0], ' ');
  EXPECT_EQ(LocalRow(24)[0], 'e');                          // the status line is left alone
  EXPECT_EQ(LocalRow(25)[0], 'f');
}

TEST_F(ConsoleTest, AnsiStageRunsForAvatarCallersToo) {
  StartDoor(Caller::Avatar);
  Write("\x1b[2;2H\x1b[1;31mR");
  EXPECT_EQ(bixo::platform::CellAt(1, 1).ch, 'R');
  EXPECT_EQ(bixo::platform::CellAt(1, 1).attr, 0x0c);
}

}  // namespace
