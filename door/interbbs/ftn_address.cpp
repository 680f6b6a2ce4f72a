// FTN addresses and their places in a binkley-style outbound.
#include <bixo/door/interbbs/ftn_address.h>

#include <cstdio>

namespace bixo::door::interbbs {

namespace {

// A decimal number of 1 to 5 digits up to 65535 at the front of s, taken off it.
std::optional<uint16_t> TakeNumber(std::string_view& s) {
  size_t n = 0;
  uint32_t v = 0;
  while (n < s.size() && n < 6 && s[n] >= '0' && s[n] <= '9') v = v * 10 + uint32_t(s[n++] - '0');
  if (n == 0 || n > 5 || v > 65535) return std::nullopt;
  s.remove_prefix(n);
  return uint16_t(v);
}

// Takes c off the front of s when it is there.
bool TakeChar(std::string_view& s, char c) {
  if (s.empty() || s[0] != c) return false;
  s.remove_prefix(1);
  return true;
}

// Four lower-case hex digits.
std::string Hex4(uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", unsigned(v));
  return b;
}

// The directory with no trailing slash.
std::string_view WithoutSlash(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return dir;
}

}  // namespace

// zone ':' net '/' node ['.' point] ['@' domain].
std::optional<FtnAddress> ParseFtnAddress(std::string_view s) {
  size_t at = s.find('@');
  if (at != std::string_view::npos) {
    std::string_view domain = s.substr(at + 1);
    if (domain.empty() || domain.size() > 8) return std::nullopt;
    for (char c : domain)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_'))
        return std::nullopt;
    s = s.substr(0, at);
  }
  FtnAddress a;
  auto zone = TakeNumber(s);
  if (!zone || *zone == 0 || !TakeChar(s, ':')) return std::nullopt;
  auto net = TakeNumber(s);
  if (!net || !TakeChar(s, '/')) return std::nullopt;
  auto node = TakeNumber(s);
  if (!node) return std::nullopt;
  a.zone = *zone;
  a.net = *net;
  a.node = *node;
  if (TakeChar(s, '.')) {
    auto point = TakeNumber(s);
    if (!point) return std::nullopt;
    a.point = *point;
  }
  if (!s.empty()) return std::nullopt;
  return a;
}

// The usual form; point 0 is the node itself.
std::string FormatFtnAddress(const FtnAddress& a) {
  std::string s = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point) s += "." + std::to_string(a.point);
  return s;
}

// Dashes instead of the separators.
std::string FtnAddressInName(const FtnAddress& a) {
  std::string s = std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node);
  if (a.point) s += "-" + std::to_string(a.point);
  return s;
}

// outbound, outbound.zzz, and NNNNnnnn.pnt below either for a point.
std::string OutboundDirFor(std::string_view outbound, uint16_t ownZone, const FtnAddress& to) {
  std::string dir(WithoutSlash(outbound));
  if (to.zone != ownZone) {
    char zone[8];
    std::snprintf(zone, sizeof zone, ".%03x", unsigned(to.zone));
    dir += zone;
  }
  dir += '/';
  if (to.point) dir += Hex4(to.net) + Hex4(to.node) + ".pnt/";
  return dir;
}

// Net and node, or for a point 0000 and the point.
std::string FlowStem(const FtnAddress& to) {
  return to.point ? "0000" + Hex4(to.point) : Hex4(to.net) + Hex4(to.node);
}

}  // namespace bixo::door::interbbs
