#pragma once
// The word file raptoets.dat beside the program: a text file, one word a line. A line ends at
// CR, CR LF or a lone LF; Ctrl-Z or the physical end ends the data, and only the first 25
// letters of a line count. The file is code page 437, unless it is all well-formed UTF-8 with
// letters outside ASCII: then its letters are mapped to CP437, and one without a CP437 glyph
// is played as its base letter (Latin letters such as Ő, ł) or '?', which the log says once.
// The file is read from disk for every question asked; no list is kept in memory.
#include <cstdint>
#include <string>

namespace game {

constexpr size_t kWordCapacity = 25;

// No letter without a glyph named in the log yet, nor a list too long for the draw (tests:
// every test starts afresh).
void ResetWordList();

// Full Linux path of raptoets.dat in the program's directory.
std::string WordFilePath();
// Counts the lines of the word file; false when it cannot be opened or read.
bool CountWordLines(int32_t& lines);
// Reads lines 1..k and gives the k-th (empty when the data ends first) in CP437; false on a
// failure.
bool ReadWordLine(int32_t k, std::string& line);
// The line number that a random draw r (0 <= r <= n - 2 for n lines) picks: r + 1, and line 2
// for r = 0 as well, so neither the first nor the last line is ever used.
int32_t ChosenLine(uint16_t r);
// The last line that a draw over a list of n lines (three or more) can pick: n - 1, unless the
// 16-bit range n - 1 wraps (more than 65,536 lines), and then fewer.
int32_t LastDrawnLine(int32_t n);
// Logs, once for each such count of lines, that a list of n lines has lines no draw reaches.
void NoteLinesBeyondTheDraw(int32_t n);

}  // namespace game
