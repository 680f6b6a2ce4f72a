#pragma once
// The league file: one board's top 10 as it travels between boards, a packet of the InterBBS
// layer (<bixo/door/interbbs/packet.h>) of RapToets' kind. Its own lines, 0 to 10 of them:
//
//   RapToets league 1              the form and its version
//   league Snelle Typers           the league's name
//   from 2:280/464                 the sender's FTN address
//   board De Zolder                the sender's board
//   seq 1735689600                 grows with every file the sender makes
//   score 1234 2027-01-01 Piet     0 to 10 lines: score, the date it was made, the player
//   crc 1A2B3C4D                   CRC-32 of every byte before this line, 8 hex digits
//
// Names are taken as bytes (code page 437); nothing in a file is a path, a command or a code:
// the reader makes names harmless before they are kept or shown.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/interbbs/packet.h>
#include "game/league_setting.h"

namespace game {

constexpr size_t kLeagueFileMax = bixo::door::interbbs::kPacketMax;  // bytes; a bigger file is refused unread
constexpr size_t kLeagueNameMax = bixo::door::interbbs::kNameMax;    // the league's and a board's name
constexpr size_t kLeaguePlayerMax = 35;     // as in the score table
constexpr size_t kLeagueEntries = 10;
constexpr int kLeagueVersion = 1;

// RapToets' packets: "RapToets league 1", files "raptoets-...rtl", log lines "League: ...".
extern const bixo::door::interbbs::PacketKind kLeagueKind;

struct LeagueEntry {
  std::string name;
  int32_t score = 0;
  std::string date;  // YYYY-MM-DD
  bool operator==(const LeagueEntry&) const = default;
};

struct LeagueFile {
  std::string league;
  FtnAddress from;
  std::string board;
  uint64_t seq = 0;
  std::vector<LeagueEntry> entries;  // at most kLeagueEntries
  bool operator==(const LeagueFile&) const = default;
};

// In the order of the packet's own results.
enum class LeagueParse { Ok, TooLarge, NotALeagueFile, OtherVersion, BadChecksum, Damaged };

// The file's bytes, its checksum line included.
std::string WriteLeagueFile(const LeagueFile& f);
// Reads a file; out is filled only when the result is Ok.
LeagueParse ParseLeagueFile(std::string_view bytes, LeagueFile& out);
// Why a file was refused, for the log ("a bad checksum").
std::string_view LeagueParseText(LeagueParse p);
// A packet of the league's kind (its lines already checked) as a league file.
LeagueFile LeagueFileOf(const bixo::door::interbbs::Packet& p);

using bixo::door::interbbs::Crc32;
// Whether s is a date YYYY-MM-DD with a month 1..12 and a day 1..31.
bool IsLeagueDate(std::string_view s);
// A decimal number of at most maxDigits digits, no sign, no leading zero but for 0 itself.
inline bool ParseLeagueDecimal(std::string_view s, size_t maxDigits, uint64_t& out) {
  return bixo::door::interbbs::ParseDecimal(s, maxDigits, out);
}
// An entry as both the league file and the league state write it, "SCORE DATE NAME": a score
// of 0 to 2^31-1 without leading zeros, a date, a name of 1 to kLeaguePlayerMax bytes.
bool ParseLeagueEntry(std::string_view text, LeagueEntry& e);
std::string LeagueEntryText(const LeagueEntry& e);

}  // namespace game
