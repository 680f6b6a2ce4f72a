#pragma once
// FidoNet-technology addresses, zone:net/node with an optional .point (and an @domain that is
// accepted and dropped), and where a binkley-style outbound keeps the flow file and busy flag of
// one: NNNNnnnn.flo / .bsy in the outbound of the board's zone, outbound.zzz beside it for
// another zone, NNNNnnnn.pnt/0000pppp.* for a point (all hex digits in lower case).
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bixo::door::interbbs {

struct FtnAddress {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
};
inline bool operator==(const FtnAddress& a, const FtnAddress& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}
inline bool operator!=(const FtnAddress& a, const FtnAddress& b) { return !(a == b); }

// "2:280/464", "2:280/464.1" or either with "@fidonet"; nullopt for anything else (zone 0,
// numbers above 65535, signs, blanks).
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);
// "2:280/464", with ".1" for a point.
std::string FormatFtnAddress(const FtnAddress& a);
// "2-280-464" (and "-1" for a point): the address in a file name.
std::string FtnAddressInName(const FtnAddress& a);

// The outbound directory of a destination's zone, ending in '/': outbound itself for the
// board's own zone, else outbound.zzz beside it; a point's in its NNNNnnnn.pnt/ below that.
std::string OutboundDirFor(std::string_view outbound, uint16_t ownZone, const FtnAddress& to);
// The stem of the flow file and busy flag in that directory: "011801d0", a point "00000001".
std::string FlowStem(const FtnAddress& to);

}  // namespace bixo::door::interbbs
