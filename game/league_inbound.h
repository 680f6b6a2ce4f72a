#pragma once
// Taking in league files from the mailer's secure inbound, through the InterBBS layer
// (<bixo/door/interbbs/exchange.h>): only files whose names start with "raptoets-" (any case;
// the mailer may add to the name on a clash), only plain files, each read once and then
// removed, whatever it held. What the game adds is where a board's top 10 is kept.
#include <string>
#include <string_view>

#include <bixo/door/interbbs/exchange.h>
#include "game/league_file.h"
#include "game/league_setting.h"
#include "game/league_state.h"

namespace game {

using LeagueVerdict = bixo::door::interbbs::Verdict;

struct LeagueIntake {
  LeagueVerdict verdict = LeagueVerdict::Refused;
  std::string why;  // for the log, harmless
};

// Judges one file's bytes against the setting and what is kept; only a file that is Taken
// changes kept: its board's entry is replaced, names made harmless. seqLimit is the greatest
// sequence taken (LeagueSeqLimit).
LeagueIntake TakeInLeagueBytes(std::string_view bytes, const LeagueSetting& s, LeagueKept& kept,
                               uint64_t seqLimit);
// Every league file in the secure inbound judged, logged and removed; true when kept changed.
// The hub passes every file it takes in on to the other members.
bool TakeInInbound(const LeagueSetting& s, LeagueKept& kept, uint64_t seqLimit);

}  // namespace game
