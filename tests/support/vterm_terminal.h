#pragma once
// A real terminal emulator (libvterm) for tests: the caller's terminal fed with what the door
// sent down the line, the sysop's terminal fed with a console pty's output, or a pty the
// display draws on. Every position is (column, row), 0-based, as the door's own screen counts
// (bixo::platform::CellAt(x, y)).
//
//   testsupport::VtermTerminal term;       // 25 rows, 80 columns, light grey on black, UTF-8
//   term.cp437 = true;                     // bytes 80h-FFh are CP437 glyphs (a PC font)
//   term.Feed(bytes);                      // ESC sequences as sent
//   term.At(col, row)  -> TermCell         // the character, its colours, blink, the PC attribute
//   term.Row(row), term.Text(first, last)  // rows as UTF-8, blanks kept
//   term.CursorCol(), term.CursorRow()
//   term.altScreen, term.cursorVisible, term.bells, term.replies (what it answers to queries)
//   term.mouseMode, term.cursorShape, term.InputModeProbe() (the modes a program may leave)
//   DiffRows(a, b, first, last)            // "" when two terminals look alike
//   CompareWithLocalScreen(term)           // "" when every cell equals bixo::platform::screen
//
// Colours are seen as a person sees them: bold makes a colour bright, so "bold red" and "bright
// red" are the same light red, as on a PC screen; the default colours are those of a PC text
// screen (light grey on black). libvterm knows no AVATAR, so only ANSI output can be read.
#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testsupport {

struct TermCell {
  uint32_t ch = ' ';              // Unicode code point; ' ' for a blank cell
  bool blank = true;              // nothing drawn (never written, or erased)
  uint32_t fg = 0, bg = 0;        // as colours, 0xRRGGBB, reverse video applied
  int fgIndex = -1, bgIndex = -1; // palette index as set, -1 for the default colour or RGB
  bool blink = false;
  uint8_t cp437 = ' ';            // the character as a CP437 byte, '?' for one it does not have
  uint8_t attr = 7;               // as a PC attribute (bits 0-2 colour, 3 bright, 4-6 background, 7 blink)
  // The same character in the same colours and blink, as a person sees it.
  bool LooksLike(const TermCell& o) const {
    return ch == o.ch && fg == o.fg && bg == o.bg && blink == o.blink;
  }
};

class VtermTerminal {
 public:
  explicit VtermTerminal(int rows = 25, int cols = 80);
  ~VtermTerminal();
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;

  // Bytes as they came; with cp437 set, bytes 80h-FFh are CP437 glyphs, otherwise the stream
  // is UTF-8.
  void Feed(std::string_view bytes);
  bool cp437 = false;
  // The window changes size (as after SIGWINCH).
  void Resize(int rows, int cols);

  TermCell At(int col, int row) const;
  std::string Row(int row) const;                     // UTF-8, trailing blanks kept
  std::string Text(int firstRow, int lastRow) const;  // rows joined with '\n'
  std::string Dump() const;                           // every row, '\n' after each
  bool Contains(std::string_view utf8) const;
  bool RowContains(int row, std::string_view utf8) const;
  int CursorCol() const;
  int CursorRow() const;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool altScreen = false;
  bool cursorVisible = true;
  int mouseMode = 0;     // VTERM_PROP_MOUSE: 0 none, 1 clicks, 2 drags, 3 every move
  int cursorShape = 1;   // VTERM_PROP_CURSORSHAPE: 1 block, 2 underline, 3 bar
  // What the terminal sends for the up arrow, the keypad's 1 and a paste of "p": each changes
  // with an input mode a program may leave set (application cursor keys, application keypad,
  // bracketed paste). Replies stay as they were.
  std::string InputModeProbe();
  int bells = 0;
  std::string replies;  // bytes the terminal sends back (answers to queries)

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
};

// Empty when rows first..last (0-based) of both terminals look alike; else a description of
// the first differences with both screens' rows.
std::string DiffRows(const VtermTerminal& a, const VtermTerminal& b, int first, int last);

// Compares the terminal cell for cell (CP437 byte and PC attribute) with the door's local
// screen, rows firstRow..lastRow (1-based); empty when equal, else one line per differing cell
// (at most 20).
std::string CompareWithLocalScreen(const VtermTerminal& term, int firstRow = 1, int lastRow = 25);

// A cell's character as UTF-8: the screens show only code page 437 glyphs ("?" for others).
std::string Glyph(uint32_t cp);

}  // namespace testsupport
