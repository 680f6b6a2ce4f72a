// libvterm as a terminal: UTF-8, the alternate screen, bold making colours bright, and the
// defaults of a PC text screen (light grey on black), so that colours compare as seen.
#include "tests/e2e/vterm_terminal.h"

#include <vterm.h>

#include "platform/cp437.h"

#include <algorithm>
#include <cstdio>

namespace e2e {

namespace {

// libvterm calls this when a terminal property changes; only the two the tests look at are kept,
// and returning 1 reports every property as handled.
int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* t = static_cast<VtermTerminal*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) t->altScreen = val->boolean;
  if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible = val->boolean;
  return 1;
}

void OnOutput(const char* s, size_t len, void* user) {
  static_cast<VtermTerminal*>(user)->replies.append(s, len);
}

// The slots are positional: the fourth is libvterm's settermprop, so moving OnTermProp would hook
// it to another event. Null slots are skipped.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, OnTermProp, nullptr, nullptr, nullptr, nullptr};

// The colour is taken by value because the conversion rewrites it in place. Red 170, green 0, blue
// 0 gives 0xAA0000.
uint32_t Rgb(const VTermScreen* screen, VTermColor c) {
  vterm_screen_convert_color_to_rgb(screen, &c);
  return uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue;
}

}  // namespace

// Going through CP437 and back gives one spelling per glyph; a negative code means the character
// has no CP437 place.
std::string Glyph(uint32_t cp) {
  int b = platform::UnicodeToCp437(char32_t(cp));
  return b < 0 ? std::string("?") : platform::Cp437ToUtf8(uint8_t(b));
}

VtermTerminal::VtermTerminal(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_output_set_callback(vt_, OnOutput, this);
  VTermState* state = vterm_obtain_state(vt_);
  vterm_state_set_bold_highbright(state, 1);
  VTermColor fg, bg;
  vterm_color_indexed(&fg, 7);
  vterm_color_indexed(&bg, 0);
  // The indexed defaults are turned into RGB before they are set as default colours.
  vterm_state_convert_color_to_rgb(state, &fg);
  vterm_state_convert_color_to_rgb(state, &bg);
  vterm_state_set_default_colors(state, &fg, &bg);
  // The reset comes last, so the blank screen is built with these defaults and with the callbacks
  // already in place.
  vterm_screen_reset(screen_, 1);
}

VtermTerminal::~VtermTerminal() { vterm_free(vt_); }

// In CP437 mode each high byte is a whole character, so a chunk may end anywhere: CDh alone
// becomes the three UTF-8 bytes of ═. Bytes below 80h, escape sequences included, pass unchanged.
void VtermTerminal::Feed(std::string_view bytes) {
  if (cp437) {
    std::string utf8;
    for (char c : bytes) {
      if (uint8_t(c) < 0x80) utf8 += c;
      else utf8 += platform::Cp437ToUtf8(uint8_t(c));
    }
    if (!utf8.empty()) vterm_input_write(vt_, utf8.data(), utf8.size());
  } else if (!bytes.empty()) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  vterm_screen_flush_damage(screen_);
}

// A position outside the screen gives the default Cell, a blank with black on black. Only the
// first code point of a cell is kept, without combining marks.
VtermTerminal::Cell VtermTerminal::At(int row, int col) const {
  VTermScreenCell c{};
  Cell out;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return out;
  out.ch = c.chars[0] ? c.chars[0] : ' ';
  uint32_t fg = Rgb(screen_, c.fg), bg = Rgb(screen_, c.bg);
  // Swapped after conversion, so reversed text equals text drawn with those colours directly.
  if (c.attrs.reverse) std::swap(fg, bg);
  out.fg = fg;
  out.bg = bg;
  out.blink = c.attrs.blink;
  return out;
}

std::string VtermTerminal::Row(int row) const {
  std::string s;
  for (int col = 0; col < cols_; ++col) s += Glyph(At(row, col).ch);
  return s;
}

std::string VtermTerminal::Text(int firstRow, int lastRow) const {
  std::string s;
  for (int r = firstRow; r <= lastRow; ++r) {
    if (r > firstRow) s += '\n';
    s += Row(r);
  }
  return s;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool VtermTerminal::Contains(std::string_view utf8) const {
  for (int r = 0; r < rows_; ++r)
    if (RowContains(r, utf8)) return true;
  return false;
}

bool VtermTerminal::RowContains(int row, std::string_view utf8) const {
  return Row(row).find(utf8) != std::string::npos;
}

std::string DiffRows(const VtermTerminal& a, const VtermTerminal& b, int first, int last) {
  std::string out;
  int shown = 0;
  for (int r = first; r <= last; ++r) {
    for (int c = 0; c < a.cols(); ++c) {
      auto x = a.At(r, c), y = b.At(r, c);
      if (x == y) continue;
      // Only the first five differences are described, with positions counted from 1: index 23
      // prints as row 24.
      if (shown++ < 5) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "row %d col %d: U+%04X fg %06X bg %06X%s vs U+%04X fg %06X bg %06X%s\n",
                      r + 1, c + 1, x.ch, x.fg, x.bg, x.blink ? " blink" : "", y.ch, y.fg, y.bg,
                      y.blink ? " blink" : "");
        out += buf;
      }
    }
  }
  if (out.empty()) return out;
  return out + "first:\n" + a.Text(first, last) + "\nsecond:\n" + b.Text(first, last) + "\n";
}

}  // namespace e2e
