#pragma once
// A real terminal emulator (libvterm) standing for a screen: the caller's terminal fed with
// everything the caller received, or the sysop's terminal fed with the console pty's output.
// Cells are compared as a person sees them: the character, and the foreground and background
// as colours (so "bold red" and "bright red" are the same light red, as on a PC screen) and
// blink. What the terminal answers to queries is collected in replies. (tests/support's
// VtermScreen reads a caller's terminal back as CP437 cells for the door's own screen; this one
// compares two terminals, and knows the alternate screen and the cursor's visibility.)
#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace e2e {

class VtermTerminal {
 public:
  explicit VtermTerminal(int rows = 25, int cols = 80);
  ~VtermTerminal();
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;

  // Bytes as they came; with cp437 set, bytes 80h-FFh are CP437 glyphs (a terminal with a PC
  // font), otherwise the stream is UTF-8.
  void Feed(std::string_view bytes);
  bool cp437 = false;

  struct Cell {
    uint32_t ch = ' ';
    uint32_t fg = 0, bg = 0;   // 0xRRGGBB
    bool blink = false;
    bool operator==(const Cell&) const = default;
  };
  Cell At(int row, int col) const;          // 0-based
  std::string Row(int row) const;           // UTF-8, trailing blanks kept
  std::string Text(int firstRow, int lastRow) const;  // rows joined with '\n'
  bool Contains(std::string_view utf8) const;
  bool RowContains(int row, std::string_view utf8) const;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool altScreen = false;
  bool cursorVisible = true;
  std::string replies;       // bytes the terminal sends back (answers to queries)

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
};

// Empty when rows first..last (0-based) of both terminals are alike; else a description of
// the first differences with both screens' rows.
std::string DiffRows(const VtermTerminal& a, const VtermTerminal& b, int first, int last);

// A cell's character as UTF-8: both screens show only code page 437 glyphs ("?" for others).
std::string Glyph(uint32_t cp);

}  // namespace e2e
