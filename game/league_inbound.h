#pragma once
// Taking in league files from the mailer's secure inbound: only files whose names start with
// "raptoets-" (any case; the mailer may add to the name on a clash), only plain files, each
// read once (at most kLeagueFileMax bytes are looked at) and then removed, whatever it held.
#include <string>
#include <string_view>

#include "game/league_file.h"
#include "game/league_setting.h"
#include "game/league_state.h"

namespace game {

enum class LeagueVerdict {
  Taken, Refused, OtherLeague, UnknownSender, FromItself, BadKey, FromTheFuture, NotNewer
};

struct LeagueIntake {
  LeagueVerdict verdict = LeagueVerdict::Refused;
  std::string why;  // for the log, harmless
};

// Judges one file's bytes against the setting and what is kept; only a file that is Taken
// changes kept: its board's entry is replaced, names made harmless. In a league with keys the
// file must carry the keyed checksum of the board it came through; a sequence above seqLimit
// (a day ahead of the local clock) is refused, so no file can shut out a board's later ones.
LeagueIntake TakeInLeagueBytes(std::string_view bytes, const LeagueSetting& s, LeagueKept& kept,
                               uint64_t seqLimit);
// Whether a name in the inbound is one of ours: "raptoets-" and letters, digits, '.', '-', '_'.
bool IsLeagueFileName(std::string_view name);
// Every league file in the secure inbound judged, logged and removed; true when kept changed.
// The hub passes every file it takes in on to the other members.
bool TakeInInbound(const LeagueSetting& s, LeagueKept& kept, uint64_t seqLimit);

}  // namespace game
