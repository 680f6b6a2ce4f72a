// The league file's own lines, the scores; the form around them is the InterBBS packet's.
#include "game/league_file.h"

namespace game {

namespace {

namespace ib = bixo::door::interbbs;

// A name of 1 to max bytes, none of them a line end.
bool GoodName(std::string_view s, size_t max) {
  return !s.empty() && s.size() <= max && s.find_first_of("\r\n") == std::string_view::npos;
}

// "score SCORE DATE NAME".
bool ParseEntry(std::string_view line, LeagueEntry& e) {
  constexpr std::string_view kKey = "score ";
  return line.substr(0, kKey.size()) == kKey && ParseLeagueEntry(line.substr(kKey.size()), e);
}

// Whether a line of a packet is a score line.
bool GoodScoreLine(std::string_view line) {
  LeagueEntry e;
  return ParseEntry(line, e);
}

}  // namespace

const ib::PacketKind kLeagueKind = {"raptoets", "RapToets league", kLeagueVersion, ".rtl",
                                    "League: ", "top 10", kLeagueEntries, GoodScoreLine};

// "SCORE DATE NAME".
bool ParseLeagueEntry(std::string_view v, LeagueEntry& e) {
  size_t a = v.find(' ');
  if (a == std::string_view::npos) return false;
  size_t b = v.find(' ', a + 1);
  if (b == std::string_view::npos) return false;
  uint64_t score;
  if (!ParseLeagueDecimal(v.substr(0, a), 10, score) || score > 0x7FFFFFFFu) return false;
  std::string_view date = v.substr(a + 1, b - a - 1), name = v.substr(b + 1);
  if (!IsLeagueDate(date) || !GoodName(name, kLeaguePlayerMax)) return false;
  e = {std::string(name), int32_t(score), std::string(date)};
  return true;
}

// As the reader takes it.
std::string LeagueEntryText(const LeagueEntry& e) {
  return std::to_string(e.score) + " " + e.date + " " + e.name;
}

// Four digits, dash, two, dash, two.
bool IsLeagueDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  int month = (s[5] - '0') * 10 + (s[6] - '0'), day = (s[8] - '0') * 10 + (s[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The packet with a score line per entry.
std::string WriteLeagueFile(const LeagueFile& f) {
  ib::Packet p{f.league, f.from, f.board, f.seq, {}};
  for (const LeagueEntry& e : f.entries) p.lines.push_back("score " + LeagueEntryText(e));
  return ib::WritePacket(kLeagueKind, p);
}

// Each score line was checked by the packet's reader.
LeagueFile LeagueFileOf(const ib::Packet& p) {
  LeagueFile f{p.league, p.from, p.board, p.seq, {}};
  for (const std::string& line : p.lines) {
    LeagueEntry e;
    if (ParseEntry(line, e)) f.entries.push_back(std::move(e));
  }
  return f;
}

// The packet's reader with the league's kind.
LeagueParse ParseLeagueFile(std::string_view bytes, LeagueFile& out) {
  ib::Packet p;
  const ib::PacketParse r = ib::ParsePacket(kLeagueKind, bytes, p);
  if (r == ib::PacketParse::Ok) out = LeagueFileOf(p);
  return LeagueParse(int(r));
}

std::string_view LeagueParseText(LeagueParse p) { return ib::PacketParseText(ib::PacketParse(int(p))); }

}  // namespace game
