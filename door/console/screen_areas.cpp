// Saved rectangles of the local screen (around a DOS shell). A block is 8 header bytes (left,
// top, cursor column, cursor row, width, height, RemoteAttr, StatusLinePage) followed by the
// cells of the area row by row, character then attribute, as in text-mode video memory. A
// block can also be drawn again on both screens where the local screen has changed since.
#include <string>

#include "door/console/console_hooks.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/ra_records.h>
#include "platform/screen.h"
#include "door/console/screen_control_internal.h"

namespace bixo::door::console {

namespace {
constexpr size_t kHeader = 8;

// Cuts a rectangle to the 80 x 25 cells; false when nothing of it is on the screen.
bool ClipArea(int& x, int& y, int& w, int& h) {
  if (x < 1) { w -= 1 - x; x = 1; }
  if (y < 1) { h -= 1 - y; y = 1; }
  if (x + w - 1 > platform::kScreenCols) w = platform::kScreenCols - x + 1;
  if (y + h - 1 > platform::kScreenRows) h = platform::kScreenRows - y + 1;
  return w > 0 && h > 0;
}
}  // namespace

// Copies the cells of (x, y, width, height) and the cursor and colours into a new block.
SavedScreenArea SaveScreenArea(uint8_t x, uint8_t y, uint8_t width, uint8_t height) {
  int cx = x, cy = y, w = width, h = height;
  if (!ClipArea(cx, cy, w, h)) w = h = 0;
  SavedScreenArea block(kHeader + size_t(2 * w * h));
  block[0] = uint8_t(cx);
  block[1] = uint8_t(cy);
  block[2] = uint8_t(platform::WhereX());
  block[3] = uint8_t(platform::WhereY());
  block[4] = uint8_t(w);
  block[5] = uint8_t(h);
  block[6] = screenControl.RemoteAttr;
  block[7] = core::ExitInfo().StatusLinePage();
  size_t o = kHeader;
  for (int row = cy; row < cy + h; ++row)
    for (int col = cx; col < cx + w; ++col) {
      const platform::Cell& c = platform::CellAt(col - 1, row - 1);
      block[o++] = c.ch;
      block[o++] = c.attr;
    }
  return block;
}

// Puts a saved block back on the local screen and frees it; a damaged block is only freed.
void RestoreScreenArea(SavedScreenArea& block) {
  if (block.size() < kHeader) {
    block.clear();
    return;
  }
  int x = block[0], y = block[1], w = block[4], h = block[5];
  bool fits = block.size() >= kHeader + size_t(2 * w * h) && x >= 1 && y >= 1 &&
              x + w - 1 <= platform::kScreenCols && y + h - 1 <= platform::kScreenRows;
  if (fits) {
    platform::GotoXY(block[2], block[3]);
    platform::screen.TextAttr = block[6];
    screenControl.RemoteAttr = block[6];
    size_t o = kHeader;
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) {
        platform::CellAt(col - 1, row - 1) = platform::Cell{block[o], block[o + 1]};
        o += 2;
      }
    if (w + h == platform::kScreenCols + platform::kScreenRows)
      HookShowStatusLine(uint8_t(block[7] + 10));
  }
  block.clear();
  block.shrink_to_fit();
}

namespace {

// Draws the saved cells [from, to] (1-based columns) of row y through the door's output, each
// run of one attribute in one write.
void RepaintRun(const SavedScreenArea& block, size_t rowStart, int left, int y, int from, int to) {
  DoorGotoXY(uint8_t(from), uint8_t(y));
  int col = from;
  while (col <= to) {
    const uint8_t attr = block[rowStart + size_t(2 * (col - left)) + 1];
    std::string run;
    for (; col <= to && block[rowStart + size_t(2 * (col - left)) + 1] == attr; ++col)
      run.push_back(char(block[rowStart + size_t(2 * (col - left))]));
    platform::screen.TextAttr = attr;
    SyncRemoteColor();
    WriteStoredText(run);
  }
}

}  // namespace

// Draws again, on both screens, the cells of the block's rows within the text window that
// differ from the local screen now, then puts the cursor and colour back as they were saved.
// Column 80 of the window's last row is left as it is: a character there would scroll the
// local window up.
void RepaintScreenArea(const SavedScreenArea& block) {
  if (block.size() < kHeader) return;
  const int x = block[0], y = block[1], w = block[4], h = block[5];
  if (block.size() < kHeader + size_t(2 * w * h) || x < 1 || y < 1 ||
      x + w - 1 > platform::kScreenCols || y + h - 1 > platform::kScreenRows)
    return;
  const int bottom = platform::screen.winBottom - platform::screen.winTop + 1;
  for (int row = y; row < y + h && row <= bottom; ++row) {
    const size_t rowStart = kHeader + size_t(2 * w * (row - y));
    int first = 0, last = 0;
    for (int col = x; col < x + w; ++col) {
      const platform::Cell& now = platform::CellAt(col - 1, row - 1);
      const size_t at = rowStart + size_t(2 * (col - x));
      if (now.ch == block[at] && now.attr == block[at + 1]) continue;
      if (first == 0) first = col;
      last = col;
    }
    if (row == bottom && last == platform::kScreenCols) --last;
    if (first != 0 && first <= last) RepaintRun(block, rowStart, x, row, first, last);
  }
  DoorGotoXY(block[2], block[3]);
  platform::screen.TextAttr = block[6];
  SyncRemoteColor();
}

}  // namespace bixo::door::console
