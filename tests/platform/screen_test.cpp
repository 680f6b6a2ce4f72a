// The local writer and the window operations on the 80 x 25 cells.
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace bixo::platform;

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(); }
};

// The text of one row, 1-based, trailing blanks removed.
std::string Row(int y) {
  std::string s = ScreenText(y, y);
  s.pop_back();  // '\n'
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text of a part of a row: columns left..right, 1-based.
std::string Cols(int y, int left, int right) {
  std::string s;
  for (int x = left; x <= right; ++x) s += static_cast<char>(CellAt(x - 1, y - 1).ch);
  return s;
}

}  // namespace

TEST_F(ScreenTest, ControlBytesMoveTheCursor) {
  struct Case {
    const char* name;
    std::string bytes;
    int x, y;            // cursor afterwards, relative to the full window
    std::string row1;    // row 1 afterwards
    std::string row2;
  };
  const Case cases[] = {
      {"text advances", "abc", 4, 1, "abc", ""},
      {"CR to column 1", "abc\rX", 2, 1, "Xbc", ""},
      {"LF keeps the column", "ab\nc", 4, 2, "ab", "  c"},
      {"BS steps left", "abc\b\bX", 3, 1, "aXc", ""},
      {"BS stops at column 1", "a\b\b\bX", 2, 1, "X", ""},
      {"BEL draws nothing", "a\ab", 3, 1, "ab", ""},
      {"TAB is a glyph", "a\tb", 4, 1, "a\tb", ""},
      {"NUL is a glyph", std::string("a\0b", 3), 4, 1, std::string("a\0b", 3), ""},
      {"ESC is a glyph", "\x1b[", 3, 1, "\x1b[", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScreen();
    ConsoleWrite(c.bytes);
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
    EXPECT_EQ(Row(1), c.row1);
    EXPECT_EQ(Row(2), c.row2);
  }
}

TEST_F(ScreenTest, BellIsCountedForTheDisplay) {
  ConsoleWrite("\a\a");
  EXPECT_EQ(screen.bells, 2u);
}

TEST_F(ScreenTest, CharactersTakeTextAttr) {
  screen.TextAttr = 0x1E;
  ConsoleWrite('A');
  screen.TextAttr = 0x8C;
  ConsoleWrite('B');
  EXPECT_EQ(CellAt(0, 0).attr, 0x1E);
  EXPECT_EQ(CellAt(1, 0).attr, 0x8C);
  EXPECT_EQ(CellAt(2, 0).attr, 0x07);
}

TEST_F(ScreenTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  // The last column of the last row: the write wraps and scrolls at once.
  GotoXY(80, 25);
  ConsoleWrite("Z");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(CellAt(79, 23).ch, 'Z');
  EXPECT_EQ(Row(25), "");

  ResetScreen();
  GotoXY(79, 3);
  ConsoleWrite("abc");
  EXPECT_EQ(Cols(3, 79, 80), "ab");
  EXPECT_EQ(Row(4), "c");
}

// Fills the cells straight: row y gets first + y, or '#' everywhere.
static void FillRows(char first) {
  for (int y = 0; y < kScreenRows; ++y)
    for (int x = 0; x < kScreenCols; ++x) CellAt(x, y).ch = static_cast<uint8_t>(first == '#' ? '#' : first + y);
}

TEST_F(ScreenTest, WindowConfinesWritingAndScrolling) {
  FillRows('A');
  // Window columns 11-20, rows 6-8.
  SetWindow(11, 6, 20, 8);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  screen.TextAttr = 0x4F;
  ConsoleWrite("0123456789xy");  // wraps inside the window
  EXPECT_EQ(Cols(6, 10, 21), "F0123456789F");
  EXPECT_EQ(Cols(7, 10, 21), "GxyGGGGGGGGG");
  GotoXY(1, 3);
  ConsoleWrite("\n");  // scrolls the window only
  EXPECT_EQ(Cols(6, 10, 21), "FxyGGGGGGGGF");
  EXPECT_EQ(Cols(7, 10, 21), "GHHHHHHHHHHG");
  EXPECT_EQ(Cols(8, 10, 21), "H          H");
  EXPECT_EQ(CellAt(10, 7).attr, 0x4F);
  EXPECT_EQ(Row(5), std::string(80, 'E'));
  EXPECT_EQ(Row(9), std::string(80, 'I'));

  // Positions are relative to the window; outside it they are ignored.
  GotoXY(3, 2);
  EXPECT_EQ(screen.cursorX, 13);
  EXPECT_EQ(screen.cursorY, 7);
  GotoXY(11, 1);
  GotoXY(1, 4);
  GotoXY(0, 1);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  // BS and CR stop at the window's left edge.
  ConsoleWrite("\b\b\b\b");
  EXPECT_EQ(WhereX(), 1);
  GotoXY(5, 1);
  ConsoleWrite("\r");
  EXPECT_EQ(screen.cursorX, 11);
}

TEST_F(ScreenTest, ImpossibleWindowIsIgnored) {
  SetWindow(5, 5, 10, 10);
  const int bad[][4] = {{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 8, 80, 7}};
  for (const auto& w : bad) {
    SetWindow(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(screen.winLeft, 5);
    EXPECT_EQ(screen.winBottom, 10);
  }
}

TEST_F(ScreenTest, ClearOperationsStayInTheWindow) {
  FillRows('#');
  SetWindow(3, 2, 6, 3);
  screen.TextAttr = 0x30;
  GotoXY(3, 1);
  ClrEol();
  EXPECT_EQ(Cols(2, 1, 8), "####  ##");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(CellAt(4, 1).attr, 0x30);
  ClrScr();
  EXPECT_EQ(Cols(2, 1, 8), "##    ##");
  EXPECT_EQ(Cols(3, 1, 8), "##    ##");
  EXPECT_EQ(Row(1), std::string(80, '#'));
  EXPECT_EQ(Row(4), std::string(80, '#'));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(ScreenTest, InsertAndDeleteLinesWithinTheWindow) {
  SetWindow(1, 2, 80, 5);
  for (int y = 1; y <= 4; ++y) {
    GotoXY(1, y);
    ConsoleWrite(std::string(1, static_cast<char>('a' + y - 1)));
  }
  GotoXY(1, 2);  // row 3 of the screen: "b"
  InsLine();
  EXPECT_EQ(Row(2), "a");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), "b");
  EXPECT_EQ(Row(5), "c");  // "d" fell off the window
  EXPECT_EQ(Row(6), "");
  DelLine();
  DelLine();
  EXPECT_EQ(Row(3), "c");
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "");
  ScrollUp();
  EXPECT_EQ(Row(2), "c");
  EXPECT_EQ(WhereY(), 2);  // the cursor stays
}

TEST_F(ScreenTest, CellAccessOutsideTheScreenIsHarmless) {
  CellAt(80, 0).ch = 'X';
  CellAt(-1, 0).ch = 'X';
  CellAt(0, 25).ch = 'X';
  EXPECT_EQ(ScreenText().find('X'), std::string::npos);
  CellAt(79, 24) = Cell{'Q', 0x70};
  EXPECT_EQ(screen.cells[24][79].ch, 'Q');
}

TEST_F(ScreenTest, ScreenTextHasOneLinePerRow) {
  ConsoleWrite("\xC9\xCD\xBB");
  std::string all = ScreenText();
  EXPECT_EQ(all.size(), 25u * 81u);
  EXPECT_EQ(all.substr(0, 3), "\xC9\xCD\xBB");
  EXPECT_EQ(all[80], '\n');
  EXPECT_EQ(ScreenText(2, 3).size(), 2u * 81u);
}
