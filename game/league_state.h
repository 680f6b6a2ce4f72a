#pragma once
// What the board keeps of its league, in raptoets-league.dat in the door's data directory
// (beside raptoets.sco), changed only under raptoets-league.lck. Plain lines ending in LF:
//
//   RapToets league state 1
//   league Snelle Typers          the league it belongs to: another name starts afresh
//   seq 20270101120000            the sequence of the last file this board made
//   own 120 2027-01-01 Piet       the local top 10 as last sent, each with the date it came in
//   sent 2:280/465 20270101120000 the last file that went to each destination
//   board 2:280/465 20270101115000 De Kelder     the newest file taken in from each board ...
//   entry 99 2026-12-31 Jan                      ... and its entries
//
// A line that does not fit is left out, so a damaged file loses only what it lost.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/league_file.h"

namespace game {

struct LeagueBoard {
  FtnAddress address;
  uint64_t seq = 0;
  std::string name;
  std::vector<LeagueEntry> entries;
  bool operator==(const LeagueBoard&) const = default;
};

struct LeagueSent {
  FtnAddress to;
  uint64_t seq = 0;
  bool operator==(const LeagueSent&) const = default;
};

struct LeagueKept {
  std::string league;
  uint64_t seq = 0;
  std::vector<LeagueEntry> own;
  std::vector<LeagueSent> sent;
  std::vector<LeagueBoard> boards;
  bool operator==(const LeagueKept&) const = default;
};

std::string WriteLeagueKept(const LeagueKept& k);
// The state of league from text; empty (but for the sequence) when it was another league's.
LeagueKept ParseLeagueKept(std::string_view text, std::string_view league);

}  // namespace game
