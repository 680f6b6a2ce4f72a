// Random input for the two parsers of the line, deterministic (fixed seeds): the telnet filter
// and the UTF-8 decoder must never lose the caller's data, never invent any, and give the same
// result whatever pieces the kernel hands them.
#include <cstdlib>
#include <random>

#include "door/link/charset.h"
#include "door/link/fossil.h"
#include "door/link/telnet.h"
#include <bixo/platform/cp437.h>
#include "tests/door/link/line_fixture.h"
#include "tests/door/link/utf8_decoding.h"

namespace bixo::door::link {
namespace {

using namespace linktest;
using namespace telnet;

constexpr size_t kFuzzBytes = 300000;

// Random bytes, with the bytes the parsers care about much more often than chance gives.
std::string HostileBytes(std::mt19937& rng, size_t n) {
  static const uint8_t kHot[] = {kIac, kIac, kSb, kSe, kWill, kWont, kDo, kDont, 13, 0, 10,
                                 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4,
                                 0xF5, 1, 3, 24};
  std::string s(n, '\0');
  for (char& c : s) {
    uint32_t r = rng();
    c = char((r & 1) ? kHot[(r >> 1) % sizeof kHot] : uint8_t(r >> 8));
  }
  return s;
}

std::string TelnetFilterAll(const std::string& in, std::string* replies = nullptr) {
  TelnetState s;
  std::string out, rep;
  for (char c : in) {
    int b = TelnetReceive(s, uint8_t(c), rep);
    if (b >= 0) out.push_back(char(b));
  }
  if (replies) *replies = rep;
  return out;
}

std::string Utf8DecodeAll(const std::string& in) {
  Utf8Decoder d;
  std::string out;
  for (char c : in) {
    int b = Utf8ToCp437(d, uint8_t(c));
    if (b >= 0) out.push_back(char(b));
  }
  return out;
}

TEST(FuzzTelnet, PayloadSurvivesAnyTelnetAroundIt) {
  std::mt19937 rng(1954);
  std::string payload(kFuzzBytes, '\0'), wire;
  for (char& c : payload) c = char(rng());
  for (char c : payload) {
    TelnetEscape(uint8_t(c), wire);
    if (c == '\r') wire.push_back(rng() & 1 ? '\0' : '\n');
    switch (rng() % 16) {
      case 0: wire += std::string{char(kIac), char(241 + rng() % 9)}; break;
      case 1: wire += std::string{char(kIac), char(kWill + rng() % 4), char(rng())}; break;
      case 2: {
        wire += std::string{char(kIac), char(kSb)};
        for (int i = rng() % 8; i > 0; --i) TelnetEscape(uint8_t(rng()), wire);
        wire += std::string{char(kIac), char(kSe)};
        break;
      }
    }
  }
  // Every CR travelled as CR NUL or CR LF: both come back as the CR alone.
  std::string replies;
  std::string got = TelnetFilterAll(wire, &replies);
  EXPECT_TRUE(got == payload) << "payload changed";
  ASSERT_EQ(replies.size() % 3, 0u);
  for (size_t i = 0; i < replies.size(); i += 3) {
    EXPECT_EQ(uint8_t(replies[i]), kIac);
    EXPECT_GE(uint8_t(replies[i + 1]), kWill);
    EXPECT_LE(uint8_t(replies[i + 1]), kDont);
  }
}

TEST(FuzzTelnet, HostileBytesNeverGrowOrLoop) {
  std::mt19937 rng(7);
  std::string in = HostileBytes(rng, kFuzzBytes), replies;
  std::string out = TelnetFilterAll(in, &replies);
  EXPECT_LE(out.size(), in.size());
  size_t verbs = 0;
  for (size_t i = 0; i + 1 < in.size(); ++i)
    if (uint8_t(in[i]) == kIac && uint8_t(in[i + 1]) >= kWill && uint8_t(in[i + 1]) <= kDont)
      ++verbs;
  EXPECT_LE(replies.size() / 3, verbs);  // never more answers than requests
}

TEST(FuzzUtf8, AsciiIsNeverLostAndNothingIsInvented) {
  std::mt19937 rng(437);
  std::string in = HostileBytes(rng, kFuzzBytes);
  std::string out = Utf8DecodeAll(in);
  linktest::DecodingCounts n = linktest::CountDecoding(in, out);
  EXPECT_TRUE(n.asciiIn == n.asciiOut);
  EXPECT_LE(n.highOut, n.leads);
}

TEST(FuzzUtf8, GlyphsRoundTrip) {
  if (bixo::platform::Cp437ToUnicode(0xC9) != U'\u2554') GTEST_SKIP() << "glyph table not in yet";
  std::mt19937 rng(80);
  std::string payload(kFuzzBytes / 3, '\0'), wire;
  AvatarTracker t;
  for (char& c : payload) {
    c = char(rng());
    Cp437ToLine(t, false, uint8_t(c), wire);
  }
  EXPECT_TRUE(Utf8DecodeAll(wire) == payload);
}

// The same random bytes through a real telnet+UTF-8 line, in random pieces: the door receives
// exactly what the filters give for the bytes in one piece.
TEST_F(LinkTest, FuzzLineFiltersDoNotDependOnHowReadsSplit) {
  setenv("BIXO_CHARSET", "utf8", 1);
  Line& l = Keep(SocketPairLine(true));
  OpenDoorLine(l.setting);
  std::mt19937 rng(2026);
  std::string in = HostileBytes(rng, kFuzzBytes);
  std::string want = Utf8DecodeAll(TelnetFilterAll(in));
  std::string got;
  for (size_t at = 0; at < in.size();) {
    size_t n = std::min<size_t>(1 + rng() % 1500, in.size() - at);
    WriteBytes(l.caller, in.substr(at, n));
    at += n;
    while (RemoteCharReady()) got.push_back(char(RemoteReceive()));
    ReadAvailable(l.caller);  // the door's answers, so its sends never fill up
  }
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

}  // namespace
}  // namespace bixo::door::link
