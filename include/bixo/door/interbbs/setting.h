#pragma once
// An InterBBS setting: a text file of "key value" lines that makes the board one of a league of
// boards exchanging a door's packets (blank lines and lines starting with # or ; are left out).
// Every door of a board may share one setting: each reads and writes only packets of its own
// kind (packet.h).
//
//   league NAME       the league's name, the same on every board of it
//   address Z:N/F     this board's FTN address
//   board NAME        this board's name, as the other boards show it
//   member Z:N/F [KEY]  another board of the league, one line each; without a hub the board's
//                     packets go to every member
//   hub Z:N/F [KEY]   the board's packets go to the hub alone, which passes them on; the
//                     members' packets then come from the hub. On the hub itself the line
//                     names its own address: it sends to every member and passes each
//                     member's packet on to the other members
//   outbound DIR      the binkley-style outbound of the board's zone (a full path)
//   inbound DIR       the mailer's secure inbound (a full path)
//
// KEY is the secret this board shares with that one (16 to 128 printable characters, no
// blank), which signs every packet between them (an HMAC-SHA256 line at its end). Keys are all or nothing: with
// one, every board that packets come from straight (every member; with a hub, the hub; on the
// hub, every member) has one and a packet without its good checksum is refused; a key on a line
// whose key is never used (a member's behind a hub, the hub's own line) is a fault too.
//
// Nothing else is accepted: a setting with a fault is not used at all. A key is never shown in
// a fault's message.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/interbbs/ftn_address.h>

namespace bixo::door::interbbs {

constexpr size_t kSettingMax = 64 * 1024;  // bytes of the setting file read
constexpr size_t kKeyMin = 16, kKeyMax = 128;

struct BoardKey {
  FtnAddress board;
  std::string key;
};
inline bool operator==(const BoardKey& a, const BoardKey& b) { return a.board == b.board && a.key == b.key; }

struct Setting {
  std::string league;
  FtnAddress address;
  std::string board;
  std::vector<FtnAddress> members;
  std::optional<FtnAddress> hub;
  std::string outbound, inbound;
  std::vector<BoardKey> keys;  // empty: a league without keys
};

// The setting in text; false with why ("line 3: ...") when it has a fault. Directories are
// only checked for their form here (full paths, not the same one).
bool ParseSetting(std::string_view text, Setting& out, std::string& why);
// The setting file read (at most kSettingMax bytes) and parsed, and both directories there;
// false with why ("cannot be read", "too large", "line 4: ...", "the inbound DIR is not a
// directory").
bool LoadSetting(std::string_view file, Setting& out, std::string& why);
// Where the board's packets go: the hub, else (on the hub too) every member.
std::vector<FtnAddress> Destinations(const Setting& s);
// Whether this board is the league's hub.
bool IsHub(const Setting& s);
// Whether a packet from this address is taken in: a member or the hub.
bool KnownSender(const Setting& s, const FtnAddress& from);
// The key shared with a board, nullptr when none.
const std::string* KeyOf(const Setting& s, const FtnAddress& board);
// The board a packet from `from` comes through straight: with a hub (on a member) the hub, else
// from itself. Its key checks the packet.
FtnAddress Carrier(const Setting& s, const FtnAddress& from);

}  // namespace bixo::door::interbbs
