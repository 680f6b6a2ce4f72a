// The league file's writer and its strict reader: every line in its place, every number in its
// range, and the checksum over the bytes exactly as they came, so a file cut or changed on its
// way is refused whole.
#include "game/league_file.h"

#include <array>
#include <cstdio>

namespace game {

namespace {

constexpr std::string_view kMagic = "RapToets league ";

// The table of the reflected polynomial, made once.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

// The lines of the body, each without its LF; false when the last one has no LF.
bool SplitLines(std::string_view body, std::vector<std::string_view>& lines) {
  while (!body.empty()) {
    size_t end = body.find('\n');
    if (end == std::string_view::npos) return false;
    lines.push_back(body.substr(0, end));
    body.remove_prefix(end + 1);
  }
  return true;
}

// The rest of line after "key ", when the line starts so.
bool Field(std::string_view line, std::string_view key, std::string_view& value) {
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
    return false;
  value = line.substr(key.size() + 1);
  return true;
}

// A name of 1 to max bytes, none of them a line end.
bool GoodName(std::string_view s, size_t max) {
  return !s.empty() && s.size() <= max && s.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

// Digit by digit; maxDigits (at most 19) keeps the value inside 64 bits.
bool ParseLeagueDecimal(std::string_view s, size_t maxDigits, uint64_t& out) {
  if (s.empty() || s.size() > maxDigits || (s.size() > 1 && s[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  out = v;
  return true;
}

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

namespace {

// "score SCORE DATE NAME".
bool ParseEntry(std::string_view line, LeagueEntry& e) {
  std::string_view v;
  return Field(line, "score", v) && ParseLeagueEntry(v, e);
}

}  // namespace

// The usual table-driven CRC-32.
uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = CrcTable()[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Four digits, dash, two, dash, two.
bool IsLeagueDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  int month = (s[5] - '0') * 10 + (s[6] - '0'), day = (s[8] - '0') * 10 + (s[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The lines in their order, then the checksum of them.
std::string WriteLeagueFile(const LeagueFile& f) {
  std::string s = std::string(kMagic) + std::to_string(kLeagueVersion) + "\n";
  s += "league " + f.league + "\n";
  s += "from " + FormatFtnAddress(f.from) + "\n";
  s += "board " + f.board + "\n";
  s += "seq " + std::to_string(f.seq) + "\n";
  for (const LeagueEntry& e : f.entries)
    s += "score " + LeagueEntryText(e) + "\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", unsigned(Crc32(s)));
  return s + "crc " + crc + "\n";
}

// Size, form and version, checksum, then every field.
LeagueParse ParseLeagueFile(std::string_view bytes, LeagueFile& out) {
  if (bytes.size() > kLeagueFileMax) return LeagueParse::TooLarge;
  if (bytes.substr(0, kMagic.size()) != kMagic) return LeagueParse::NotALeagueFile;
  size_t firstEnd = bytes.find('\n');
  uint64_t version;
  if (firstEnd == std::string_view::npos ||
      !ParseLeagueDecimal(bytes.substr(kMagic.size(), firstEnd - kMagic.size()), 4, version))
    return LeagueParse::Damaged;
  if (version != uint64_t(kLeagueVersion)) return LeagueParse::OtherVersion;

  // The checksum line is the last: "crc " and 8 hex digits, then LF.
  constexpr size_t kCrcLine = 4 + 8 + 1;
  if (bytes.size() < kCrcLine || bytes.back() != '\n') return LeagueParse::Damaged;
  std::string_view body = bytes.substr(0, bytes.size() - kCrcLine);
  std::string_view crcLine = bytes.substr(bytes.size() - kCrcLine);
  if (body.empty() || body.back() != '\n' || crcLine.substr(0, 4) != "crc ")
    return LeagueParse::Damaged;
  uint32_t stated = 0;
  for (char c : crcLine.substr(4, 8)) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return LeagueParse::Damaged;
    stated = stated << 4 | uint32_t(d);
  }
  if (stated != Crc32(body)) return LeagueParse::BadChecksum;

  std::vector<std::string_view> lines;
  if (!SplitLines(body, lines) || lines.size() < 5 || lines.size() > 5 + kLeagueEntries)
    return LeagueParse::Damaged;
  LeagueFile f;
  std::string_view v;
  if (!Field(lines[1], "league", v) || !GoodName(v, kLeagueNameMax)) return LeagueParse::Damaged;
  f.league = v;
  if (!Field(lines[2], "from", v)) return LeagueParse::Damaged;
  auto from = ParseFtnAddress(v);
  if (!from) return LeagueParse::Damaged;
  f.from = *from;
  if (!Field(lines[3], "board", v) || !GoodName(v, kLeagueNameMax)) return LeagueParse::Damaged;
  f.board = v;
  if (!Field(lines[4], "seq", v) || !ParseLeagueDecimal(v, 18, f.seq) || f.seq == 0)
    return LeagueParse::Damaged;
  for (size_t i = 5; i < lines.size(); ++i) {
    LeagueEntry e;
    if (!ParseEntry(lines[i], e)) return LeagueParse::Damaged;
    f.entries.push_back(std::move(e));
  }
  out = std::move(f);
  return LeagueParse::Ok;
}

// A few words for the log.
std::string_view LeagueParseText(LeagueParse p) {
  switch (p) {
    case LeagueParse::Ok: return "good";
    case LeagueParse::TooLarge: return "too large";
    case LeagueParse::NotALeagueFile: return "not a league file";
    case LeagueParse::OtherVersion: return "of another version";
    case LeagueParse::BadChecksum: return "a bad checksum";
    case LeagueParse::Damaged: return "damaged";
  }
  return "damaged";
}

}  // namespace game
