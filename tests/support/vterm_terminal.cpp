// libvterm as a terminal: UTF-8 (or CP437 glyphs), the alternate screen, bold making colours
// bright, and the defaults of a PC text screen (light grey on black), so that colours compare
// as seen. Cells are read back both as colours and in the door's own terms (CP437 byte, PC
// attribute).
#include "tests/support/vterm_terminal.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <bixo/door/console/screen_control.h>
#include <bixo/platform/cp437.h>
#include "platform/screen.h"
#include "door/console/screen_control_internal.h"

namespace testsupport {

namespace {

// Receives property changes from libvterm's screen layer. The user pointer is the VtermTerminal
// that the constructor registered, so each terminal records only its own modes. Returning 1
// accepts the change: libvterm takes 0 as a refusal and then does not store the property.
int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* t = static_cast<VtermTerminal*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) t->altScreen = val->boolean;
  if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible = val->boolean;
  if (prop == VTERM_PROP_MOUSE) t->mouseMode = val->number;
  if (prop == VTERM_PROP_CURSORSHAPE) t->cursorShape = val->number;
  return 1;
}

int OnBell(void* user) {
  ++static_cast<VtermTerminal*>(user)->bells;
  return 1;
}

// Called while vterm_input_write or a vterm_keyboard_ function runs, possibly several times for
// one answer, so the bytes are appended rather than assigned.
void OnOutput(const char* s, size_t len, void* user) {
  static_cast<VtermTerminal*>(user)->replies.append(s, len);
}

// Starts from an all-null table, so events without a handler here are ignored by libvterm.
VTermScreenCallbacks Callbacks() {
  VTermScreenCallbacks cb{};
  cb.settermprop = OnTermProp;
  cb.bell = OnBell;
  return cb;
}
// libvterm keeps the pointer to this table instead of copying it, so it has to outlive every
// terminal; hence one constant for all of them.
const VTermScreenCallbacks kCallbacks = Callbacks();

// The colour as 0xRRGGBB. It is taken by value because the conversion overwrites its argument, and
// At still needs the palette index and default flags of the original.
uint32_t Rgb(const VTermScreen* screen, VTermColor c) {
  vterm_screen_convert_color_to_rgb(screen, &c);
  return uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue;
}

// A libvterm colour as a PC colour number 0-7; dflt for the terminal's default colour. An
// index of 8-15 sets bright.
int PcColour(const VTermScreen* screen, VTermColor c, int dflt, bool& bright) {
  // Defaults are tested first, since they are stored as plain RGB values and would otherwise fall
  // through to the nearest-colour search. dflt also tells which side is being asked for: 7 for the
  // foreground, 0 for the background.
  if ((VTERM_COLOR_IS_DEFAULT_FG(&c) && dflt == 7) || (VTERM_COLOR_IS_DEFAULT_BG(&c) && dflt == 0))
    return dflt;
  // Index 9, for example, sets bright and leaves 9 & 7 = 1, ANSI red, which the map turns into the
  // PC's number for red. The map is needed because ANSI and PC order red and blue differently.
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    int idx = c.indexed.idx;
    if (idx >= 8 && idx < 16) bright = true;
    return bixo::door::console::AnsiColorMap[idx & 7];
  }
  // An RGB colour: the nearest of the eight basic colours of the palette.
  VTermColor rgb = c;
  vterm_screen_convert_color_to_rgb(screen, &rgb);
  // The largest possible distance is 3 * 255 * 255 = 195075, far below 1 << 30, so a candidate is
  // always chosen. On a tie the lower index stays. Bright is left untouched on this path.
  int best = 0, bestDist = 1 << 30;
  for (int i = 0; i < 8; ++i) {
    VTermColor p;
    vterm_color_indexed(&p, uint8_t(i));
    vterm_screen_convert_color_to_rgb(screen, &p);
    int dr = p.rgb.red - rgb.rgb.red, dg = p.rgb.green - rgb.rgb.green, db = p.rgb.blue - rgb.rgb.blue;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) bestDist = d, best = i;
  }
  return bixo::door::console::AnsiColorMap[best];
}

int PaletteIndex(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c) || !VTERM_COLOR_IS_INDEXED(&c))
    return -1;
  return c.indexed.idx;
}

}  // namespace

// Goes through the code page and back, so a character that CP437 lacks shows as "?" and the text
// matches what the door could have drawn.
std::string Glyph(uint32_t cp) {
  int b = bixo::platform::UnicodeToCp437(char32_t(cp));
  return b < 0 ? std::string("?") : bixo::platform::Cp437ToUtf8(uint8_t(b));
}

// An emulator of rows x cols with the alternate screen, bold shown bright and the PC's
// default colours.
VtermTerminal::VtermTerminal(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  // Feed hands over UTF-8 in both of its modes, as it converts CP437 itself, so the decoder is on
  // regardless of the cp437 flag.
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Creates the second buffer. Without it libvterm refuses the switch to the alternate screen and
  // altScreen would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  // The callbacks get this very address back, one reason why the class cannot be copied.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_output_set_callback(vt_, OnOutput, this);
  // With highbright on, bold moves a palette colour 0-7 to 8-15, so bold red and bright red read
  // back as the same RGB value in At.
  VTermState* state = vterm_obtain_state(vt_);
  vterm_state_set_bold_highbright(state, 1);
  // Palette entries 7 and 0 are resolved to RGB and made the defaults. Cells using them still
  // carry the default flag, which PcColour and PaletteIndex rely on.
  VTermColor fg, bg;
  vterm_color_indexed(&fg, 7);
  vterm_color_indexed(&bg, 0);
  vterm_state_convert_color_to_rgb(state, &fg);
  vterm_state_convert_color_to_rgb(state, &bg);
  vterm_state_set_default_colors(state, &fg, &bg);
  // The reset comes last, so that the cleared cells take the new default colours and the
  // properties it announces reach OnTermProp.
  vterm_screen_reset(screen_, 1);
}

// Frees the state and the screen as well, since both belong to the VTerm.
VtermTerminal::~VtermTerminal() { vterm_free(vt_); }

void VtermTerminal::Feed(std::string_view bytes) {
  if (cp437) {
    std::string utf8;
    for (char c : bytes) {
      // Bytes below 80h pass unchanged, so ESC sequences and control characters keep their
      // meaning; only the upper half becomes glyphs.
      if (uint8_t(c) < 0x80) utf8 += c;
      else utf8 += bixo::platform::Cp437ToUtf8(uint8_t(c));
    }
    if (!utf8.empty()) vterm_input_write(vt_, utf8.data(), utf8.size());
  } else if (!bytes.empty()) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  vterm_screen_flush_damage(screen_);
}

void VtermTerminal::Resize(int rows, int cols) {
  // Row, Dump, Contains and the comparisons loop over these two, so they must change together with
  // libvterm's own size.
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

TermCell VtermTerminal::At(int col, int row) const {
  VTermScreenCell c{};
  TermCell out;
  // A position outside the screen gives the default cell: blank, attribute 7.
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return out;
  out.blank = c.chars[0] == 0;
  out.ch = out.blank ? ' ' : c.chars[0];
  int b = bixo::platform::UnicodeToCp437(char32_t(out.ch));
  out.cp437 = b < 0 ? '?' : uint8_t(b);
  uint32_t fg = Rgb(screen_, c.fg), bg = Rgb(screen_, c.bg);
  // libvterm reports reverse video as a flag beside unswapped colours. The swap is made here for
  // what is seen, while fgIndex and bgIndex below keep the colours as they were set.
  if (c.attrs.reverse) std::swap(fg, bg);
  out.fg = fg;
  out.bg = bg;
  out.fgIndex = PaletteIndex(c.fg);
  out.bgIndex = PaletteIndex(c.bg);
  out.blink = c.attrs.blink;
  bool bright = c.attrs.bold;
  int pcFg = PcColour(screen_, c.fg, 7, bright);
  // A PC attribute has no bit for a bright background, as bit 7 is blink, so that answer is
  // dropped.
  bool ignored = false;
  int pcBg = PcColour(screen_, c.bg, 0, ignored);
  if (c.attrs.reverse) std::swap(pcFg, pcBg);
  // Bold red on black gives 4 | 8 = 0Ch, and 8Ch when it blinks.
  out.attr = uint8_t((pcFg & 7) | (bright ? 0x08 : 0) | ((pcBg & 7) << 4) | (c.attrs.blink ? 0x80 : 0));
  return out;
}

std::string VtermTerminal::Row(int row) const {
  std::string s;
  // High CP437 glyphs take two or three bytes in UTF-8, so a byte offset in this string is not a
  // column.
  for (int col = 0; col < cols_; ++col) s += Glyph(At(col, row).ch);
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

std::string VtermTerminal::Dump() const { return Text(0, rows_ - 1) + "\n"; }

// Searches row by row, so text that wraps from one row to the next is not found.
bool VtermTerminal::Contains(std::string_view utf8) const {
  for (int r = 0; r < rows_; ++r)
    if (RowContains(r, utf8)) return true;
  return false;
}

bool VtermTerminal::RowContains(int row, std::string_view utf8) const {
  return Row(row).find(utf8) != std::string::npos;
}

int VtermTerminal::CursorCol() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.col;
}

int VtermTerminal::CursorRow() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.row;
}

// The keys and the paste, answered into replies and taken out of them again. (No click: this
// libvterm keeps reporting clicks once asked to, whatever turns the reports off later; the
// mouse mode itself is seen in mouseMode.)
std::string VtermTerminal::InputModeProbe() {
  const std::string before = std::move(replies);
  // A moved-from string has unspecified contents, so it is emptied before the probe collects into
  // it.
  replies.clear();
  vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE);
  vterm_keyboard_key(vt_, VTERM_KEY_KP_1, VTERM_MOD_NONE);
  // The paste marks are sent only in bracketed paste mode; otherwise the "p" arrives bare.
  vterm_keyboard_start_paste(vt_);
  vterm_keyboard_unichar(vt_, 'p', VTERM_MOD_NONE);
  vterm_keyboard_end_paste(vt_);
  std::string sent = std::move(replies);
  replies = before;
  return sent;
}

std::string DiffRows(const VtermTerminal& a, const VtermTerminal& b, int first, int last) {
  std::string out;
  int shown = 0;
  for (int r = first; r <= last; ++r) {
    // The width of a decides how many columns are compared, so both terminals should have the same
    // size.
    for (int c = 0; c < a.cols(); ++c) {
      TermCell x = a.At(c, r), y = b.At(c, r);
      if (x.LooksLike(y)) continue;
      // Only the first five differences are spelled out, with 1-based positions; the full rows of
      // both screens follow for the rest.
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

std::string CompareWithLocalScreen(const VtermTerminal& term, int firstRow, int lastRow) {
  std::string diff;
  int shown = 0;
  // Turns 1-based rows into 0-based ones: rows 1 to 25 run as r = 0 to 24. The loops also stop at
  // the edge of the smaller screen.
  for (int r = firstRow - 1; r < lastRow && r < term.rows(); ++r)
    for (int c = 0; c < term.cols() && c < bixo::platform::kScreenCols; ++c) {
      TermCell t = term.At(c, r);
      const bixo::platform::Cell& l = bixo::platform::CellAt(c, r);
      if (t.cp437 == l.ch && t.attr == l.attr) continue;
      // The 21st difference ends the comparison with "...", so a wholly different screen does not
      // flood the test log.
      if (++shown > 20) return diff + "...\n";
      char line[96];
      snprintf(line, sizeof line, "col %d row %d: caller '%c' %02X attr %02X, local '%c' %02X attr %02X\n",
               c + 1, r + 1, t.cp437 >= 32 && t.cp437 < 127 ? t.cp437 : '.', t.cp437, t.attr,
               l.ch >= 32 && l.ch < 127 ? l.ch : '.', l.ch, l.attr);
      diff += line;
    }
  return diff;
}

}  // namespace testsupport
