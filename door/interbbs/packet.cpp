// The packet's writer and its strict reader: every line in its place, every number in its
// range, and the checksum over the bytes exactly as they came, so a packet cut or changed on
// its way is refused whole.
#include <bixo/door/interbbs/packet.h>

#include <array>
#include <cstdio>

namespace bixo::door::interbbs {

namespace {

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
bool ParseDecimal(std::string_view s, size_t maxDigits, uint64_t& out) {
  if (s.empty() || s.size() > maxDigits || (s.size() > 1 && s[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  out = v;
  return true;
}

// The usual table-driven CRC-32.
uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = CrcTable()[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The lines in their order, then the checksum of them.
std::string WritePacket(const PacketKind& kind, const Packet& p) {
  std::string s = std::string(kind.title) + " " + std::to_string(kind.version) + "\n";
  s += "league " + p.league + "\n";
  s += "from " + FormatFtnAddress(p.from) + "\n";
  s += "board " + p.board + "\n";
  s += "seq " + std::to_string(p.seq) + "\n";
  for (const std::string& line : p.lines) s += line + "\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", unsigned(Crc32(s)));
  return s + "crc " + crc + "\n";
}

// Size, form and version, checksum, then every field.
PacketParse ParsePacket(const PacketKind& kind, std::string_view bytes, Packet& out) {
  const std::string magic = std::string(kind.title) + " ";
  if (bytes.size() > kPacketMax) return PacketParse::TooLarge;
  if (bytes.substr(0, magic.size()) != magic) return PacketParse::NotAPacket;
  size_t firstEnd = bytes.find('\n');
  uint64_t version;
  if (firstEnd == std::string_view::npos ||
      !ParseDecimal(bytes.substr(magic.size(), firstEnd - magic.size()), 4, version))
    return PacketParse::Damaged;
  if (version != uint64_t(kind.version)) return PacketParse::OtherVersion;

  // The checksum line is the last: "crc " and 8 hex digits, then LF.
  constexpr size_t kCrcLine = 4 + 8 + 1;
  if (bytes.size() < kCrcLine || bytes.back() != '\n') return PacketParse::Damaged;
  std::string_view body = bytes.substr(0, bytes.size() - kCrcLine);
  std::string_view crcLine = bytes.substr(bytes.size() - kCrcLine);
  if (body.empty() || body.back() != '\n' || crcLine.substr(0, 4) != "crc ")
    return PacketParse::Damaged;
  uint32_t stated = 0;
  for (char c : crcLine.substr(4, 8)) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return PacketParse::Damaged;
    stated = stated << 4 | uint32_t(d);
  }
  if (stated != Crc32(body)) return PacketParse::BadChecksum;

  std::vector<std::string_view> lines;
  if (!SplitLines(body, lines) || lines.size() < 5 || lines.size() > 5 + kind.maxLines)
    return PacketParse::Damaged;
  Packet p;
  std::string_view v;
  if (!Field(lines[1], "league", v) || !GoodName(v, kNameMax)) return PacketParse::Damaged;
  p.league = v;
  if (!Field(lines[2], "from", v)) return PacketParse::Damaged;
  auto from = ParseFtnAddress(v);
  if (!from) return PacketParse::Damaged;
  p.from = *from;
  if (!Field(lines[3], "board", v) || !GoodName(v, kNameMax)) return PacketParse::Damaged;
  p.board = v;
  if (!Field(lines[4], "seq", v) || !ParseDecimal(v, 18, p.seq) || p.seq == 0)
    return PacketParse::Damaged;
  for (size_t i = 5; i < lines.size(); ++i) {
    if (!kind.goodLine || !kind.goodLine(lines[i])) return PacketParse::Damaged;
    p.lines.emplace_back(lines[i]);
  }
  out = std::move(p);
  return PacketParse::Ok;
}

// A few words for the log.
std::string_view PacketParseText(PacketParse p) {
  switch (p) {
    case PacketParse::Ok: return "good";
    case PacketParse::TooLarge: return "too large";
    case PacketParse::NotAPacket: return "not a league file";
    case PacketParse::OtherVersion: return "of another version";
    case PacketParse::BadChecksum: return "a bad checksum";
    case PacketParse::Damaged: return "damaged";
  }
  return "damaged";
}

}  // namespace bixo::door::interbbs
