// The league state file: written whole, read line by line, each line checked on its own.
#include "game/league_state.h"

namespace game {

namespace {

constexpr std::string_view kHeader = "RapToets league state 1";

// A decimal number of 1 to 18 digits, as the league file's sequence.
bool Number(std::string_view s, uint64_t& out) { return ParseLeagueDecimal(s, 18, out); }

// Splits off the first word of s (up to a blank).
std::string_view Word(std::string_view& s) {
  size_t b = s.find(' ');
  std::string_view w = s.substr(0, b);
  s.remove_prefix(b == std::string_view::npos ? s.size() : b + 1);
  return w;
}

}  // namespace

// Every part in the order the reader expects.
std::string WriteLeagueKept(const LeagueKept& k) {
  std::string s = std::string(kHeader) + "\n";
  s += "league " + k.league + "\n";
  s += "seq " + std::to_string(k.seq) + "\n";
  for (const LeagueEntry& e : k.own) s += "own " + LeagueEntryText(e) + "\n";
  for (const LeagueSent& t : k.sent)
    s += "sent " + FormatFtnAddress(t.to) + " " + std::to_string(t.seq) + "\n";
  for (const LeagueBoard& b : k.boards) {
    s += "board " + FormatFtnAddress(b.address) + " " + std::to_string(b.seq) + " " + b.name + "\n";
    for (const LeagueEntry& e : b.entries) s += "entry " + LeagueEntryText(e) + "\n";
  }
  return s;
}

// Lines that fit are kept; an entry belongs to the board line above it.
LeagueKept ParseLeagueKept(std::string_view text, std::string_view league) {
  LeagueKept k;
  k.league = league;
  bool header = false, ours = false;
  LeagueBoard* board = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!header) {
      header = line == kHeader;
      if (!header) return k;
      continue;
    }
    std::string_view rest = line;
    std::string_view key = Word(rest);
    LeagueEntry e;
    if (key == "league") {
      ours = rest == league;
    } else if (key == "seq") {
      uint64_t v;
      if (Number(rest, v) && v > k.seq) k.seq = v;  // kept whichever league it was
    } else if (!ours) {
      continue;
    } else if (key == "own") {
      if (ParseLeagueEntry(rest, e) && k.own.size() < kLeagueEntries) k.own.push_back(e);
    } else if (key == "sent") {
      auto to = ParseFtnAddress(Word(rest));
      uint64_t v;
      if (to && Number(rest, v)) k.sent.push_back({*to, v});
    } else if (key == "board") {
      board = nullptr;
      auto from = ParseFtnAddress(Word(rest));
      uint64_t v;
      if (from && Number(Word(rest), v) && !rest.empty() && rest.size() <= kLeagueNameMax) {
        k.boards.push_back({*from, v, std::string(rest), {}});
        board = &k.boards.back();
      }
    } else if (key == "entry") {
      if (board && ParseLeagueEntry(rest, e) && board->entries.size() < kLeagueEntries)
        board->entries.push_back(e);
    }
  }
  return k;
}

}  // namespace game
