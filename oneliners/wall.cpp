// Reading and writing the wall file; see wall.h for its form.
#include "oneliners/wall.h"

#include <cstddef>
#include <cstdint>

namespace oneliners {

namespace {

// A field: made harmless, so it cannot hold the tab that separates fields.
std::string Field(std::string_view s) { return Harmless(s); }

// Whether a line has nothing but blanks.
bool Blank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

// One line of the file as an entry.
WallEntry ParseLine(std::string_view line) {
  size_t a = line.find('\t');
  size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
  if (b == std::string_view::npos) return {"", "", std::string(line), ""};
  std::string_view date = line.substr(0, a), board;
  if (size_t at = date.find('@'); at != std::string_view::npos) {
    board = date.substr(at + 1);
    date = date.substr(0, at);
  }
  return {std::string(date), std::string(line.substr(a + 1, b - a - 1)),
          std::string(line.substr(b + 1)), std::string(board)};
}

}  // namespace

// Splits at LF, drops a CR before it.
std::vector<WallEntry> ReadWall(std::string_view file) {
  std::vector<WallEntry> out;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!Blank(line)) out.push_back(ParseLine(line));
    start = end + 1;
  }
  return out;
}

// One CR LF line per entry.
std::string WriteWall(const std::vector<WallEntry>& entries) {
  std::string out;
  for (const WallEntry& e : entries)
    out += Field(e.date) + (e.board.empty() ? "" : "@" + Field(e.board)) + "\t" + Field(e.name) +
           "\t" + Field(e.text) + "\r\n";
  return out;
}

// The newest at the end; the oldest go when there are too many.
std::vector<WallEntry> AddEntry(std::vector<WallEntry> entries, const WallEntry& e) {
  entries.push_back(e);
  if (entries.size() > kWallKeep)
    entries.erase(entries.begin(), entries.end() - ptrdiff_t(kWallKeep));
  return entries;
}

}  // namespace oneliners
