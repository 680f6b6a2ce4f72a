/*
 * Forwards the game's calls to the InterBBS layer through type aliases and one-line inline
 * functions, with no state and no checks added here. LeagueSetting is the layer's own type and not
 * a wrapper, so the intake code hands it straight to the layer's JudgePacket and TakeInPackets
 * without converting it.
 */
#pragma once
// The league setting that RAPTOETS_LEAGUE names: the InterBBS layer's setting
// (<bixo/door/interbbs/setting.h>), under the names the game gives it.
#include <bixo/door/interbbs/setting.h>

namespace game {

using bixo::door::interbbs::FlowStem;
using bixo::door::interbbs::FormatFtnAddress;
using bixo::door::interbbs::FtnAddress;
using bixo::door::interbbs::FtnAddressInName;
using bixo::door::interbbs::OutboundDirFor;
using bixo::door::interbbs::ParseFtnAddress;

using LeagueSetting = bixo::door::interbbs::Setting;
using LeagueKey = bixo::door::interbbs::BoardKey;
constexpr size_t kLeagueSettingMax = bixo::door::interbbs::kSettingMax;
inline bool ParseLeagueSetting(std::string_view text, LeagueSetting& out, std::string& why) {
  return bixo::door::interbbs::ParseSetting(text, out, why);
}
inline std::vector<FtnAddress> LeagueDestinations(const LeagueSetting& s) {
  return bixo::door::interbbs::Destinations(s);
}
inline bool LeagueHub(const LeagueSetting& s) { return bixo::door::interbbs::IsHub(s); }
inline bool KnownLeagueSender(const LeagueSetting& s, const FtnAddress& from) {
  return bixo::door::interbbs::KnownSender(s, from);
}
// May be null, so test it before use: SendLeagueFile signs the copy for a board only when a key
// comes back, and writes the bytes as they are otherwise.
inline const std::string* LeagueKeyOf(const LeagueSetting& s, const FtnAddress& board) {
  return bixo::door::interbbs::KeyOf(s, board);
}
inline FtnAddress LeagueCarrier(const LeagueSetting& s, const FtnAddress& from) {
  return bixo::door::interbbs::Carrier(s, from);
}

}  // namespace game
