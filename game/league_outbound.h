#pragma once
// Sending a league file: the mailer's binkley-style outbound, never a connection of our own.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/ftn_address.h"
#include "game/league_setting.h"

namespace game {

// A busy flag older than this is left over from a mailer that died: seconds.
constexpr long long kStaleBusySeconds = 6 * 3600;

// The name of the file for one destination: "raptoets-2-280-464-to-2-280-465-SEQ.rtl", unique
// to this board, which makes each sequence once.
std::string LeagueOutName(const FtnAddress& from, const FtnAddress& to, uint64_t seq);

// Writes bytes (a file that board `from` made with sequence seq: this board's own, or a
// member's that the hub passes on) as a new file in the destination's outbound, then appends
// "^PATH" (sent, then deleted by the mailer) to its flow file NNNNnnnn.flo while holding its
// busy flag NNNNnnnn.bsy (taken over at once from a process that is gone; only our own flag
// is removed). In a league with keys the copy for `to` is signed with the key shared with it.
// False, logged, when the flag is another's (the file is then not left behind), the outbound
// cannot be written, or the line cannot be appended whole (it is then not there at all).
bool SendLeagueFile(const LeagueSetting& s, const FtnAddress& from, const FtnAddress& to,
                    uint64_t seq, std::string_view bytes);

}  // namespace game
