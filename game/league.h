#pragma once
// The inter-BBS league: every board of it sends its top 10 to the others through the board's
// FidoNet-technology mailer and shows the best ten of all boards. The door opens no connection:
// it writes league files into the mailer's outbound and reads the mailer's secure inbound.
// Without RAPTOETS_LEAGUE nothing of it runs and no file of it is made; with a setting that has
// a fault the fault is logged and the game runs without the league.
//
// Data model: the module's state is the setting (read once at start-up) and whether it is in
// use; what is kept of the league lives in its state file (league_state.h), read and written
// under its lock whenever it is used, so every node of the board shares it.
#include <cstdint>
#include <string>
#include <vector>

#include "game/league_setting.h"
#include "game/league_state.h"

namespace game {

struct LeagueModule {
  bool active = false;
  LeagueSetting setting;
};

extern LeagueModule league;
// No league (tests).
void ResetLeague();

// Reads the setting named by RAPTOETS_LEAGUE; with a good one takes in what has arrived and
// sends the local top 10 to every destination that has not had the newest.
void StartLeague();
bool LeagueActive();
// After a saved game that changed the local top 10: a new file for every destination, made and
// sent by LeagueSendBehind at the door's next wait (or its end).
void LeagueTableChanged();
// Takes in what has arrived in the secure inbound.
void TakeInLeague();
// A new file of the local table (raptoets.sco as it is now) to every destination when it differs
// from the newest made, or to those behind the newest.
void LeagueSendBehind();

struct LeagueRow {
  std::string name, board, date;
  int32_t score = 0;
};
// The best ten of all boards, the local table (as raptoets.sco holds it now) among them; on a
// tie the older score first.
std::vector<LeagueRow> LeagueTopTen();

// The paths of the state file and its lock in the door's data directory.
std::string LeagueStatePath();
std::string LeagueLockPath();
// Tests: today's date and the sequence a new file gets after last.
std::string LeagueToday();
uint64_t NextLeagueSeq(uint64_t last);
// The greatest sequence taken in: the local clock a day ahead.
uint64_t LeagueSeqLimit();

}  // namespace game
