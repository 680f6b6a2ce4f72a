// libvterm as the caller's terminal: bytes in, CP437 cells with PC attributes out.
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <cstdio>
#include <utility>

#include "door/console/screen_control.h"
#include "platform/cp437.h"
#include "platform/screen.h"

namespace testsupport {

namespace {

// A libvterm colour as a PC colour number 0-15; dflt for the terminal's default colour.
int PcColour(VTermScreen* screen, VTermColor c, int dflt, bool& bright) {
  if ((VTERM_COLOR_IS_DEFAULT_FG(&c) && dflt == 7) || (VTERM_COLOR_IS_DEFAULT_BG(&c) && dflt == 0))
    return dflt;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    int idx = c.indexed.idx;
    if (idx >= 8 && idx < 16) bright = true;
    return door::console::AnsiColorMap[idx & 7];
  }
  // An RGB colour: the nearest of the eight basic colours of the palette.
  int best = 0, bestDist = 1 << 30;
  for (int i = 0; i < 8; ++i) {
    VTermColor p;
    vterm_color_indexed(&p, uint8_t(i));
    vterm_screen_convert_color_to_rgb(screen, &p);
    int dr = p.rgb.red - c.rgb.red, dg = p.rgb.green - c.rgb.green, db = p.rgb.blue - c.rgb.blue;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) bestDist = d, best = i;
  }
  return door::console::AnsiColorMap[best];
}

}  // namespace

// An emulator of rows x cols in UTF-8 with bold shown bright.
VtermScreen::VtermScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  VTermState* state = vterm_obtain_state(vt_);
  vterm_state_set_bold_highbright(state, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

// Frees the emulator.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

// Feeds bytes as a CP437 terminal receives them.
void VtermScreen::Feed(std::string_view bytes) {
  std::string utf8;
  for (char c : bytes) {
    uint8_t b = uint8_t(c);
    if (b >= 0x80)
      utf8 += platform::Cp437ToUtf8(b);
    else
      utf8.push_back(c);
  }
  FeedRaw(utf8);
}

// Feeds bytes to libvterm as they are.
void VtermScreen::FeedRaw(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

// One cell as (CP437 byte, PC attribute).
VtermCell VtermScreen::At(int col, int row) const {
  VTermScreenCell cell;
  VTermPos pos{row, col};
  VtermCell out;
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return out;
  uint32_t cp = cell.chars[0];
  if (cp == 0) {
    out.ch = ' ';
  } else {
    int b = platform::UnicodeToCp437(char32_t(cp));
    out.ch = b < 0 ? '?' : uint8_t(b);
  }
  bool bright = cell.attrs.bold;
  int fg = PcColour(screen_, cell.fg, 7, bright);
  bool ignored = false;
  int bg = PcColour(screen_, cell.bg, 0, ignored);
  if (cell.attrs.reverse) std::swap(fg, bg);
  out.attr = uint8_t((fg & 7) | (bright ? 0x08 : 0) | ((bg & 7) << 4) | (cell.attrs.blink ? 0x80 : 0));
  return out;
}

// One row as CP437 bytes.
std::string VtermScreen::Row(int row) const {
  std::string s;
  for (int c = 0; c < cols_; ++c) s.push_back(char(At(c, row).ch));
  return s;
}

// Every row, each with a line end.
std::string VtermScreen::Dump() const {
  std::string s;
  for (int r = 0; r < rows_; ++r) s += Row(r) + "\n";
  return s;
}

// The cursor column, 0-based.
int VtermScreen::CursorCol() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.col;
}

// The cursor row, 0-based.
int VtermScreen::CursorRow() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.row;
}

// Differences between the terminal and the local screen, one line per cell.
std::string CompareWithLocalScreen(const VtermScreen& term, int firstRow, int lastRow) {
  std::string diff;
  int shown = 0;
  for (int r = firstRow - 1; r < lastRow && r < term.Rows(); ++r)
    for (int c = 0; c < term.Cols() && c < platform::kScreenCols; ++c) {
      VtermCell t = term.At(c, r);
      const platform::Cell& l = platform::CellAt(c, r);
      if (t.ch == l.ch && t.attr == l.attr) continue;
      if (++shown > 20) return diff + "...\n";
      char line[96];
      snprintf(line, sizeof line, "col %d row %d: caller '%c' %02X attr %02X, local '%c' %02X attr %02X\n",
               c + 1, r + 1, t.ch >= 32 && t.ch < 127 ? t.ch : '.', t.ch, t.attr,
               l.ch >= 32 && l.ch < 127 ? l.ch : '.', l.ch, l.attr);
      diff += line;
    }
  return diff;
}

}  // namespace testsupport
