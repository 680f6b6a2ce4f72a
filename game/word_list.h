#pragma once
// The word file raptoets.dat beside the program: a DOS text file, one word a line. A line ends
// at CR, a LF right after the CR belongs to that line end (a lone LF is an ordinary character),
// Ctrl-Z or the physical end ends the data, and only the first 25 characters of a line count.
// The file is read from disk for every question asked; no list is kept in memory.
#include <cstdint>
#include <string>

namespace game {

constexpr size_t kWordCapacity = 25;

// Full Linux path of raptoets.dat in the program's directory.
std::string WordFilePath();
// Counts the lines of the word file; false when it cannot be opened or read.
bool CountWordLines(int32_t& lines);
// Reads lines 1..k and gives the k-th (empty when the data ends first); false on a failure.
bool ReadWordLine(int32_t k, std::string& line);
// The line number that a random draw r (0 <= r <= n - 2 for n lines) picks: r + 1, and line 2
// for r = 0 as well, so neither the first nor the last line is ever used.
int32_t ChosenLine(uint16_t r);

}  // namespace game
