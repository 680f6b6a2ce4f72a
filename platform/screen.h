#pragma once
// The PC text screen that stands in for video memory at VideoSegment: 80 x 25 cells of
// (code page 437 character, attribute byte), a text window and a cursor. The cells are the
// truth; the terminal display (display.h) only mirrors them. Coordinates of the window and
// the cursor are stored absolute and 1-based; GotoXY/WhereX/WhereY work relative to the
// window, as the local console of the door expects. CellAt is 0-based direct cell access.
// Every write notes the columns it changed, row by row, so the display brings the terminal up
// to date from those alone.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::platform {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

// Per row, the columns [from, to) written since the display last took them (from >= to: none).
// A new screen counts as changed all over.
struct ChangedCells {
  std::array<uint8_t, kScreenRows> from{};
  std::array<uint8_t, kScreenRows> to = [] {
    std::array<uint8_t, kScreenRows> all{};
    all.fill(kScreenCols);
    return all;
  }();
  bool any = true;
};

struct ScreenState {
  Cell cells[kScreenRows][kScreenCols];
  ChangedCells changed;      // what the writers of cells touched, for the display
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

// Direct cell access, 0-based column and row; the cell counts as changed.
Cell& CellAt(int col, int row);
// Notes that columns [from, to) of row (all 0-based) were written: every writer of cells says
// so, and the display looks at nothing else.
inline void MarkChanged(int row, int from, int to) {
  ChangedCells& c = screen.changed;
  if (c.from[row] >= c.to[row]) {
    c.from[row] = static_cast<uint8_t>(from);
    c.to[row] = static_cast<uint8_t>(to);
  } else {
    if (from < c.from[row]) c.from[row] = static_cast<uint8_t>(from);
    if (to > c.to[row]) c.to[row] = static_cast<uint8_t>(to);
  }
  c.any = true;
}
// The display has taken every change.
void ClearChanged();

// Sounds the speaker (BEL) and switches it off.
void Beep();
void NoSound();

// The screen as text, one line per row with trailing blanks kept (tests compare it).
std::string ScreenText(int firstRow = 1, int lastRow = kScreenRows);

}  // namespace bixo::platform
