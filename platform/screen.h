#pragma once
// The PC text screen that stands in for video memory at VideoSegment: 80 x 25 cells of
// (code page 437 character, attribute byte), a text window and a cursor. The cells are the
// truth; the terminal display (display.h) only mirrors them. Coordinates of the window and
// the cursor are stored absolute and 1-based; GotoXY/WhereX/WhereY work relative to the
// window, as the local console of the door expects. CellAt is 0-based direct cell access.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

struct ScreenState {
  Cell cells[kScreenRows][kScreenCols];
  int winLeft = 1, winTop = 1, winRight = kScreenCols, winBottom = kScreenRows;  // absolute
  int cursorX = 1, cursorY = 1;                                                  // absolute
  uint8_t TextAttr = 7;      // attribute of everything the local writer draws
  uint32_t bells = 0;        // BEL characters written (the display rings them)
};

extern ScreenState screen;

// Puts the screen back to its start: blank cells in attribute 7, full window, cursor home.
void ResetScreen();

// Makes (left, top)-(right, bottom), absolute and 1-based, the text window; cursor to its corner.
void SetWindow(int left, int top, int right, int bottom);
// Moves the cursor relative to the window (1-based); a position outside the window is ignored.
void GotoXY(int x, int y);
int WhereX();  // cursor column relative to the window
int WhereY();  // cursor row relative to the window

// The local writer: draws one byte at the cursor in TextAttr, handling CR, LF, BS and BEL,
// wrapping at the window's right edge and scrolling the window at its bottom.
void ConsoleWrite(uint8_t c);
void ConsoleWrite(std::string_view s);
// Draws c as its glyph whatever it is (a control byte too: 27 is the arrow the PC shows),
// advancing, wrapping and scrolling like any other character.
void ConsoleWriteGlyph(uint8_t c);

void ClrScr();   // window filled with blanks in TextAttr, cursor to the window's top left
void ClrEol();   // blanks from the cursor to the window's right edge; cursor stays
void InsLine();  // inserts a blank line at the cursor row within the window
void DelLine();  // deletes the cursor row within the window
void ScrollUp(); // scrolls the window up one row (blank row at the bottom)

// Direct cell access, 0-based column and row.
Cell& CellAt(int col, int row);

// Sounds the speaker (BEL) and switches it off.
void Beep();
void NoSound();

// The screen as text, one line per row with trailing blanks kept (tests compare it).
std::string ScreenText(int firstRow = 1, int lastRow = kScreenRows);

}  // namespace platform
