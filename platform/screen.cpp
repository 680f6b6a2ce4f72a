// The PC text screen: 25 rows of 80 cells, a text window inside it and a cursor that always
// stays within the window. Positions are kept absolute and 1-based (column, row); the cell
// array is indexed 0-based [row][column]. Everything the local console draws lands here; the
// display (display.cpp) mirrors the cells on the sysop's terminal.
#include "platform/screen.h"
#include "platform/module_state.h"

#include <algorithm>

namespace bixo::platform {

ScreenState screen;
BIXO_STATE_RESET(screen, ResetScreen);

namespace {
// The cell CellAt gives for a place off the screen: nothing shows it, nothing of it is kept.
Cell offScreen;
BIXO_PROCESS_STATE(offScreen);
}  // namespace

namespace {

// Fills columns left..right (1-based, absolute) of row y with blanks in TextAttr.
void BlankRow(int y, int left, int right) {
  for (int x = left; x <= right; ++x) screen.cells[y - 1][x - 1] = Cell{' ', screen.TextAttr};
  MarkChanged(y - 1, left - 1, right);
}

// Copies the window's part of row from onto row to, in one move: a screen of line feeds
// scrolls for every one of them.
void CopyRow(int from, int to) {
  const Cell* src = screen.cells[from - 1];
  std::copy(src + screen.winLeft - 1, src + screen.winRight, screen.cells[to - 1] + screen.winLeft - 1);
  MarkChanged(to - 1, screen.winLeft - 1, screen.winRight);
}

// Moves the cursor one row down, scrolling the window when it is on the window's last row.
void LineFeed() {
  if (screen.cursorY < screen.winBottom)
    ++screen.cursorY;
  else
    ScrollUp();
}

}  // namespace

// Puts the screen back to its start: blank cells in attribute 7, full window, cursor home.
void ResetScreen() { screen = ScreenState{}; }

// Makes the given absolute rectangle the text window; an impossible rectangle is ignored.
void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenCols || bottom > kScreenRows || left > right ||
      top > bottom)
    return;
  screen.winLeft = left;
  screen.winTop = top;
  screen.winRight = right;
  screen.winBottom = bottom;
  screen.cursorX = left;
  screen.cursorY = top;
}

// Moves the cursor to (x, y) relative to the window; a position outside the window is ignored.
void GotoXY(int x, int y) {
  int ax = screen.winLeft + x - 1, ay = screen.winTop + y - 1;
  if (x < 1 || y < 1 || ax > screen.winRight || ay > screen.winBottom) return;
  screen.cursorX = ax;
  screen.cursorY = ay;
}

// The cursor column relative to the window, 1-based.
int WhereX() { return screen.cursorX - screen.winLeft + 1; }

// The cursor row relative to the window, 1-based.
int WhereY() { return screen.cursorY - screen.winTop + 1; }

// Draws one byte at the cursor: CR, LF, BS and BEL act, everything else is a glyph.
void ConsoleWrite(uint8_t c) {
  switch (c) {
    case '\r':
      screen.cursorX = screen.winLeft;
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      if (screen.cursorX > screen.winLeft) --screen.cursorX;
      return;
    case 7:
      Beep();
      return;
    default:
      break;
  }
  ConsoleWriteGlyph(c);
}

// Puts the glyph of c at the cursor and moves on.
void ConsoleWriteGlyph(uint8_t c) {
  screen.cells[screen.cursorY - 1][screen.cursorX - 1] = Cell{c, screen.TextAttr};
  MarkChanged(screen.cursorY - 1, screen.cursorX - 1, screen.cursorX);
  if (screen.cursorX < screen.winRight) {
    ++screen.cursorX;
  } else {
    screen.cursorX = screen.winLeft;
    LineFeed();
  }
}

// Draws every byte of s through the single-byte writer.
void ConsoleWrite(std::string_view s) {
  for (char c : s) ConsoleWrite(static_cast<uint8_t>(c));
}

// Fills the window with blanks in TextAttr and puts the cursor at its top left.
void ClrScr() {
  for (int y = screen.winTop; y <= screen.winBottom; ++y) BlankRow(y, screen.winLeft, screen.winRight);
  screen.cursorX = screen.winLeft;
  screen.cursorY = screen.winTop;
}

// Blanks the cursor row from the cursor to the window's right edge.
void ClrEol() { BlankRow(screen.cursorY, screen.cursorX, screen.winRight); }

// Pushes the rows from the cursor row down by one within the window; the cursor row goes blank.
void InsLine() {
  for (int y = screen.winBottom; y > screen.cursorY; --y) CopyRow(y - 1, y);
  BlankRow(screen.cursorY, screen.winLeft, screen.winRight);
}

// Removes the cursor row within the window; the rows below move up, the last goes blank.
void DelLine() {
  for (int y = screen.cursorY; y < screen.winBottom; ++y) CopyRow(y + 1, y);
  BlankRow(screen.winBottom, screen.winLeft, screen.winRight);
}

// Moves the window's rows up by one; its last row goes blank. The cursor stays.
void ScrollUp() {
  for (int y = screen.winTop; y < screen.winBottom; ++y) CopyRow(y + 1, y);
  BlankRow(screen.winBottom, screen.winLeft, screen.winRight);
}

// The cell at a 0-based column and row; outside the screen a scratch cell that nothing shows.
Cell& CellAt(int col, int row) {
  if (col < 0 || col >= kScreenCols || row < 0 || row >= kScreenRows) {
    offScreen = Cell{};
    return offScreen;
  }
  MarkChanged(row, col, col + 1);
  return screen.cells[row][col];
}

// Nothing changed since now.
void ClearChanged() {
  ChangedCells& c = screen.changed;
  c.from.fill(0);
  c.to.fill(0);
  c.any = false;
}

// Counts a bell; the display rings the terminal's bell at its next flush.
void Beep() { ++screen.bells; }

// The speaker stops by itself after each bell here, so there is nothing to switch off.
void NoSound() {}

// The rows firstRow..lastRow (1-based) as CP437 text, each row of 80 bytes ended by '\n'.
std::string ScreenText(int firstRow, int lastRow) {
  if (firstRow < 1) firstRow = 1;
  if (lastRow > kScreenRows) lastRow = kScreenRows;
  std::string out;
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = 0; x < kScreenCols; ++x) out += static_cast<char>(screen.cells[y - 1][x].ch);
    out += '\n';
  }
  return out;
}

}  // namespace bixo::platform
