#pragma once
// The league setting: RAPTOETS_LEAGUE names a text file of "key value" lines (blank lines and
// lines starting with # or ; are left out):
//
//   league NAME       the league's name, the same on every board of it
//   address Z:N/F     this board's FTN address
//   board NAME        this board's name, as the other boards show it
//   member Z:N/F [KEY]  another board of the league, one line each; without a hub the board's
//                     files go to every member
//   hub Z:N/F [KEY]   the board's files go to the hub alone, which passes them on; the
//                     members' files then come from the hub. On the hub itself the line
//                     names its own address: it sends to every member and passes each
//                     member's file on to the other members
//   outbound DIR      the binkley-style outbound of the board's zone (a full path)
//   inbound DIR       the mailer's secure inbound (a full path)
//
// KEY is the secret this board shares with that one (16 to 128 printable characters, no
// blank), which signs every file between them (league_key.h). Keys are all or nothing: with
// one, every board that files come from straight (every member; with a hub, the hub; on the
// hub, every member) has one and a file without its good checksum is refused; a key on a line
// whose key is never used (a member's behind a hub, the hub's own line) is a fault too.
//
// Nothing else is accepted: a setting with a fault is not used at all. A key is never shown in
// a fault's message.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/ftn_address.h"

namespace game {

constexpr size_t kLeagueSettingMax = 64 * 1024;  // bytes of the setting file read

constexpr size_t kLeagueKeyMin = 16, kLeagueKeyMax = 128;

struct LeagueKey {
  FtnAddress board;
  std::string key;
  bool operator==(const LeagueKey&) const = default;
};

struct LeagueSetting {
  std::string league;
  FtnAddress address;
  std::string board;
  std::vector<FtnAddress> members;
  std::optional<FtnAddress> hub;
  std::string outbound, inbound;
  std::vector<LeagueKey> keys;  // empty: a league without keys
};

// The setting in text; false with why ("line 3: ...") when it has a fault. Directories are
// only checked for their form here (full paths, not the same one).
bool ParseLeagueSetting(std::string_view text, LeagueSetting& out, std::string& why);
// Where the board's files go: the hub, else (on the hub too) every member.
std::vector<FtnAddress> LeagueDestinations(const LeagueSetting& s);
// Whether this board is the league's hub.
bool LeagueHub(const LeagueSetting& s);
// Whether a file from this address is taken in: a member or the hub.
bool KnownLeagueSender(const LeagueSetting& s, const FtnAddress& from);
// The key shared with a board, nullptr when none.
const std::string* LeagueKeyOf(const LeagueSetting& s, const FtnAddress& board);
// The board a file from `from` comes through straight: with a hub (on a member) the hub, else
// from itself. Its key checks the file.
FtnAddress LeagueCarrier(const LeagueSetting& s, const FtnAddress& from);

}  // namespace game
