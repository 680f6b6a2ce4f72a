// Direct writes into the local screen's cells.
#include "door/console/direct_write.h"

#include <algorithm>
#include <cstdint>

#include <bixo/platform/exit.h>
#include <bixo/platform/run_errors.h>
#include "platform/screen.h"

namespace bixo::door::console {

// Stores s in the screen cells at (x, y), 0-based, in TextAttr; never past the row's end, and
// neither the cursor nor the caller is involved. A row outside the screen is run-time error 255.
void WriteAtDirect(int x, int y, std::string_view s) {
  s = s.substr(0, std::min<size_t>(s.size(), platform::kScreenCols));
  if (y < 0 || y >= platform::kScreenRows) platform::RunError(platform::kScreenRowOutOfRange);
  // Columns outside the row are not accepted: nothing is written (DOS would have written into
  // the neighbouring row or outside the screen memory).
  if (x < 0 || x >= platform::kScreenCols) return;
  size_t room = static_cast<size_t>(platform::kScreenCols - x);
  if (s.size() > room) s = s.substr(0, room);
  for (size_t i = 0; i < s.size(); ++i) {
    platform::Cell& cell = platform::screen.cells[y][x + static_cast<int>(i)];
    cell.ch = static_cast<uint8_t>(s[i]);
    cell.attr = platform::screen.TextAttr;
  }
  platform::MarkChanged(y, x, x + static_cast<int>(s.size()));
}

}  // namespace bixo::door::console
