#pragma once
// The wall across the league: with ONELINERS_LEAGUE naming an InterBBS setting (the same file
// as RapToets' RAPTOETS_LEAGUE may be), each line left on this board's wall goes to every
// board of the league, and the lines of the other boards come in and join this wall with
// their board's name. Without the setting the wall is only this board's.
//
// Data model: the module's state is the setting (read once at the start) and whether it is in
// use. What the wall keeps of the league lives in oneliners-league.dat beside the wall, changed
// only under the wall's lock, plain lines ending in LF:
//
//   Oneliners league state 1
//   league Snelle Typers          the league it belongs to: another name starts afresh
//   seq 20270101120000            the sequence of the newest line left here
//   own SEQ DATE NAME<TAB>TEXT    the last lines left here, each with its sequence
//   sent 2:280/2 SEQ              the newest line that went to each destination
//   board 2:280/2 SEQ             the newest line taken in from each board
//
// A packet carries this board's last lines; a board takes from it only the lines newer than
// the newest it took from that board, so each line shows once and a replayed packet never.
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/interbbs/exchange.h>

namespace oneliners {

constexpr size_t kWallLeagueLines = 15;  // own lines a packet carries (those the wall shows)

// The wall's packets: "Oneliners wall 1", files "oneliners-...owl", log lines "Oneliners: ...".
// Each line of its own: "line SEQ DATE NAME<TAB>TEXT".
extern const bixo::door::interbbs::PacketKind kWallKind;

struct WallLeague {
  bool active = false;
  bixo::door::interbbs::Setting setting;
};
extern WallLeague wallLeague;

// Reads the setting ONELINERS_LEAGUE names (a fault: one log line, the wall runs alone); with a
// good one takes in what has arrived and sends the newest lines to every destination behind.
void StartWallLeague();
// Under the wall's lock: the lines that arrived from other boards added to the wall.
void TakeInWallLeague();
// Under the wall's lock, after a caller's line was saved: it goes to every destination.
void WallLineLeft(const std::string& date, const std::string& name, const std::string& text);
// No league (tests).
void ResetWallLeague();

// The path of the league's state beside the wall.
std::string WallLeaguePath();

}  // namespace oneliners
