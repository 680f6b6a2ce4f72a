// State of the local terminal emulator and the cell operations both stages use. The cells are
// the screen memory: these operations write them directly instead of through the local writer,
// so they never scroll or move the cursor.
#include "door/console/terminal_stages.h"

#include <bixo/door/console/screen_control.h>
#include "platform/screen.h"
#include "platform/module_state.h"
#include "door/console/screen_control_internal.h"

namespace bixo::door::console {

TerminalStagesState stages;
BIXO_STATE(stages);

// Everything empty or off, as at program start.
void ResetTerminalStages() { stages = TerminalStagesState{}; }

// Draws a byte at the cursor; a printable one in column 80 leaves the caller's cursor in doubt.
void DrawLocal(uint8_t c) {
  bool control = c == 7 || c == 8 || c == 10 || c == 13;
  bool atEdge = platform::screen.cursorX == platform::kScreenCols &&
                platform::screen.winRight == platform::kScreenCols;
  platform::ConsoleWrite(c);
  if (!control) stages.wrapAmbiguous = atEdge;
}

// Pushes the cursor row one cell right from the cursor, leaving a blank in TextAttr there.
void InsertBlankAtCursor() {
  int row = platform::screen.cursorY - 1;
  int col = platform::screen.cursorX - 1;
  if (row < 0 || row >= platform::kScreenRows || col < 0 || col >= platform::kScreenCols) return;
  for (int c = platform::kScreenCols - 1; c > col; --c)
    platform::CellAt(c, row) = platform::CellAt(c - 1, row);
  platform::CellAt(col, row) = platform::Cell{' ', platform::screen.TextAttr};
}

// Pulls the cells right of the cursor one cell left; column 80 becomes a blank in RemoteAttr.
void DeleteCharAtCursor() {
  int row = platform::screen.cursorY - 1;
  int col = platform::screen.cursorX - 1;
  if (row < 0 || row >= platform::kScreenRows || col < 0 || col >= platform::kScreenCols) return;
  for (int c = col; c < platform::kScreenCols - 1; ++c)
    platform::CellAt(c, row) = platform::CellAt(c + 1, row);
  platform::CellAt(platform::kScreenCols - 1, row) = platform::Cell{' ', screenControl.RemoteAttr};
}

// Writes a rectangle of cells starting at the cursor, clipped to the usable screen.
void FillAreaAtCursor(uint8_t attr, uint8_t ch, int rows, int columns) {
  int left = platform::screen.cursorX;   // absolute, 1-based
  int top = platform::screen.cursorY;
  int right = left + columns - 1;
  int bottom = top + rows - 1;
  if (right > platform::kScreenCols) right = platform::kScreenCols;
  if (bottom > UsableRows()) bottom = UsableRows();
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) platform::CellAt(x - 1, y - 1) = platform::Cell{ch, attr};
}

}  // namespace bixo::door::console
