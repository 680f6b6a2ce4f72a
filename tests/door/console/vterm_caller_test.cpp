// The caller's screen is the door's screen: a real terminal emulator fed everything the line
// was given for a run of screen operations and writes shows, cell for cell, the characters
// and colours of the door's local screen.
#include <algorithm>
#include <random>

#include "console_fixture.h"
#include "tests/support/vterm_terminal.h"

using namespace consoletest;
using namespace bixo::door::console;

namespace {

// A framed box like the game's, drawn with the door's operations.
void DrawBox(int x, int y, int w, int h, uint8_t colour) {
  DoorTextColor(colour);
  DoorGotoXY(uint8_t(x), uint8_t(y));
  Write("\xC9" + std::string(size_t(w - 2), '\xCD') + "\xBB");
  for (int r = 1; r < h - 1; ++r) {
    DoorGotoXY(uint8_t(x), uint8_t(y + r));
    Write("\xBA");
    DoorGotoXY(uint8_t(x + w - 1), uint8_t(y + r));
    Write("\xBA");
  }
  DoorGotoXY(uint8_t(x), uint8_t(y + h - 1));
  Write("\xC8" + std::string(size_t(w - 2), '\xCD') + "\xBC");
}

TEST_F(ConsoleTest, AnsiCallersScreenEqualsTheLocalScreen) {
  StartDoor(Caller::Ansi);
  testsupport::VtermTerminal caller;
  caller.cp437 = true;

  DoorClrScr();
  DrawBox(1, 1, 80, 3, 11);
  DoorGotoXY(30, 2);
  DoorTextColor(14);
  DoorTextBackground(1);
  Write(" R A P T O E T S ");
  DoorTextBackground(0);
  DrawBox(5, 6, 30, 8, 9);
  for (int i = 0; i < 4; ++i) {
    DoorGotoXY(8, uint8_t(8 + i));
    DoorTextColor(uint8_t(i == 1 ? 15 : 7));
    Write(std::to_string(i + 1) + ". menu item");
  }
  DoorGotoXY(50, 8);
  DoorTextColor(12 + 16);                        // blinking light red
  Write("Game over");
  DoorLowVideo();
  DoorGotoXY(50, 9);
  Write("low");
  DoorGotoXY(52, 9);                             // back on the same row
  DoorHighVideo();
  Write("W");
  DoorTextColor(2);
  DoorGotoXY(1, 16);
  WriteLn("A line with \x1b[1;35mcodes\x1b[0m of its own");
  WriteLn("and a second one");
  DoorTextColor(7);
  DoorTextBackground(4);
  Write("red background to the end:");
  DoorClrEol();
  DoorTextBackground(0);
  DoorGotoXY(10, 20);
  DoorRepeatChar('-', 30);
  DoorGotoXY(20, 20);
  DoorClrEol();
  DoorGotoXY(1, 23);
  Write("scroll:");
  WriteLn();
  WriteLn("one");
  WriteLn("two");
  WriteLn("three");                              // the last line end scrolls both screens
  DoorTextColor(3);
  Write("end \xFE \xB0\xB1\xB2\xDB");
  DoorGotoXY(1, 1);
  DoorGotoXY(1, 2);                              // ESC [1B from the corner

  caller.Feed(Sent());
  std::string diff = testsupport::CompareWithLocalScreen(caller);
  EXPECT_EQ(diff, "") << "caller:\n" << caller.Dump() << "local:\n" << bixo::platform::ScreenText();
  EXPECT_EQ(caller.CursorCol() + 1, bixo::platform::WhereX());
  EXPECT_EQ(caller.CursorRow() + 1, bixo::platform::WhereY());
}

// A terminal with deferred wrap keeps its cursor in column 80 after a full row; the door's
// cursor is already on the next row. Moves and clears after a full row must land all the same.
TEST_F(ConsoleTest, FullRowsDoNotPutTheCallerOffByOne) {
  StartDoor(Caller::Ansi);
  testsupport::VtermTerminal caller;
  caller.cp437 = true;
  DoorClrScr();
  DoorGotoXY(1, 5);
  Write(std::string(80, '#'));
  DoorGotoXY(1, 7);                              // a row down from the local cursor
  Write("x");
  DoorGotoXY(1, 9);
  Write(std::string(80, '='));
  DoorClrEol();                                  // on the next row, not over column 80
  Write("after");
  DoorGotoXY(1, 11);
  Write(std::string(80, '-'));
  DoorGotoXY(1, 12);                             // the local cursor is there already
  Write("here");
  caller.Feed(Sent());
  EXPECT_EQ(testsupport::CompareWithLocalScreen(caller), "") << caller.Dump();
  EXPECT_EQ(caller.CursorCol() + 1, bixo::platform::WhereX());
  EXPECT_EQ(caller.CursorRow() + 1, bixo::platform::WhereY());
}

TEST_F(ConsoleTest, ClearScreenLeavesBothScreensInCyan) {
  StartDoor(Caller::Ansi);
  testsupport::VtermTerminal caller;
  caller.cp437 = true;
  DoorTextColor(14);
  DoorTextBackground(2);
  Write("something");
  DoorClrScr();
  Write("after");
  caller.Feed(Sent());
  EXPECT_EQ(testsupport::CompareWithLocalScreen(caller), "");
  EXPECT_EQ(caller.At(0, 0).attr, 3);
}

// Seeded runs of the game's kind of screen work: moves, colours, text, clears, repeats; text
// often fills its row to column 80. No line end follows such a row and no text fills row 25:
// there a terminal with deferred wrap shows one row less (or does not scroll yet), whatever
// the door sends.
TEST_F(ConsoleTest, RandomScreenWorkLeavesBothScreensEqual) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    StartDoor(Caller::Ansi);
    testsupport::VtermTerminal caller;
    caller.cp437 = true;
    std::mt19937 rng(seed);
    std::string ops;
    // Room left on the row: up to column 80, on the last row up to column 79.
    auto room = [] { return std::max(0, (bixo::platform::WhereY() < 25 ? 81 : 80) - bixo::platform::WhereX()); };
    for (int i = 0; i < 40; ++i) {
      uint8_t x = uint8_t(1 + rng() % 80), y = uint8_t(1 + rng() % 25);
      switch (rng() % 9) {
        case 0: DoorGotoXY(x, y); ops += "G"; break;
        case 1: Write(std::string(std::min<size_t>(rng() % 90, size_t(room())), 'a')); ops += "W"; break;
        case 2: DoorTextColor(uint8_t(rng() % 32)); ops += "C"; break;
        case 3: DoorTextBackground(uint8_t(rng() % 8)); ops += "B"; break;
        case 4: DoorClrEol(); ops += "E"; break;
        case 5: if (!stages.wrapAmbiguous) WriteLn(); ops += "L"; break;
        case 6: DoorRepeatChar('-', uint8_t(std::min<int>(rng() % 10, room()))); ops += "R"; break;
        case 7: rng() % 2 ? DoorLowVideo() : DoorHighVideo(); ops += "V"; break;
        case 8: if (rng() % 5 == 0) DoorClrScr(); ops += "S"; break;
      }
    }
    caller.Feed(Sent());
    ASSERT_EQ(testsupport::CompareWithLocalScreen(caller), "") << "seed " << seed << " " << ops;
    if (stages.wrapAmbiguous) continue;   // the caller's cursor may still be in column 80
    ASSERT_EQ(caller.CursorCol() + 1, bixo::platform::WhereX()) << "seed " << seed << " " << ops;
    ASSERT_EQ(caller.CursorRow() + 1, bixo::platform::WhereY()) << "seed " << seed << " " << ops;
  }
}

}  // namespace
