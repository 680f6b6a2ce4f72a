#pragma once
// The caller's terminal for tests: a real terminal emulator (libvterm) of 80 x 25 that is fed
// the bytes the door sent down the line and read back in the door's own terms.
//
//   testsupport::VtermScreen term;        // 25 rows, 80 columns, light grey on black
//   term.Feed(bytesFromTheLine);          // CP437 bytes; ESC sequences as sent
//   term.At(col, row)  -> {ch, attr}      // 0-based; ch a CP437 byte, attr the PC attribute
//                                         // (bits 0-2 colour, 3 bright, 4-6 background, 7 blink)
//   term.Row(row)      -> 80 CP437 bytes  // one row as text, blanks kept
//   term.Dump()        -> all rows, '\n' after each (for failure messages)
//   term.CursorCol(), term.CursorRow()    // 0-based
//   testsupport::CompareWithLocalScreen(term) -> "" when every cell (character and attribute)
//                                         // equals platform::screen, else the differences
//
// The caller's terminal is an ANSI-BBS one with a CP437 font: Feed turns bytes 80h-FFh into
// their glyphs before libvterm sees them (FeedRaw passes bytes as they are). Bold counts as
// bright, ANSI colour numbers become PC colour numbers, the terminal's default colours are
// light grey (7) on black (0). libvterm knows no AVATAR, so only ANSI callers can be checked.
#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testsupport {

struct VtermCell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

class VtermScreen {
 public:
  explicit VtermScreen(int rows = 25, int cols = 80);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view cp437Bytes);
  void FeedRaw(std::string_view bytes);

  VtermCell At(int col, int row) const;
  std::string Row(int row) const;
  std::string Dump() const;
  int CursorCol() const;
  int CursorRow() const;
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
};

// Compares the terminal cell for cell with the door's local screen (rows first..last, 1-based);
// empty when equal, else one line per differing cell (at most 20).
std::string CompareWithLocalScreen(const VtermScreen& term, int firstRow = 1, int lastRow = 25);

}  // namespace testsupport
