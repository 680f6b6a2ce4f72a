#pragma once
// The wall file, oneliners.dat beside the program: a text file of one entry per line, newest
// last, each "date TAB name TAB text" ending in CR LF. A line that came from another board of
// the league has "date@board" in its first field (a date has no '@'; an older door shows the
// date alone). It keeps the last 200 entries. Nothing in it is trusted when shown: a sysop's
// editor or an older door may have put anything there.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/util/text_helpers.h>

namespace oneliners {

constexpr size_t kWallKeep = 200;     // entries the file keeps
constexpr size_t kWallShown = 15;     // entries shown
constexpr size_t kTextMax = 60;       // characters a caller may leave

struct WallEntry {
  std::string date, name, text;
  std::string board = {};  // the board of the league it came from; empty: this board's
};

// The entries of a wall file, oldest first: lines ended by CR LF or LF (an unended last line
// counts), blank lines left out, a line without its two tabs taken as text alone.
std::vector<WallEntry> ReadWall(std::string_view file);
// The file holding entries (each made harmless, so no field can hold a tab or a line end).
std::string WriteWall(const std::vector<WallEntry>& entries);
// The entries with e added at the end, only the last kWallKeep kept.
std::vector<WallEntry> AddEntry(std::vector<WallEntry> entries, const WallEntry& e);

// Text that passes the output channel as plain characters (the library's helper).
using bixo::util::Harmless;

}  // namespace oneliners
