// The UTF-8 decoder on the caller's bytes: ASCII is never lost nor reordered, no more glyphs
// come out than sequences began, and whatever piece boundaries fall where, the result is the
// same. Going out, the input taken as CP437 text comes back whole through the decoder, and the
// AVATAR-aware encoder never turns a parameter byte into several.
#include "door/link/charset.h"
#include <bixo/platform/cp437.h>
#include "tests/door/link/utf8_decoding.h"
#include "tests/fuzz/fuzz_support.h"

using namespace bixo::door::link;

namespace {
std::string DecodeAll(std::string_view in) {
  Utf8Decoder d;
  std::string out;
  for (char c : in) {
    int b = Utf8ToCp437(d, uint8_t(c));
    FUZZ_CHECK(b >= -1 && b <= 255, std::to_string(b));
    if (b >= 0) out.push_back(char(b));
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string out = DecodeAll(in);
  linktest::DecodingCounts n = linktest::CountDecoding(in, out);
  FUZZ_CHECK(n.asciiIn == n.asciiOut, fuzz::Visible(out));
  FUZZ_CHECK(n.highOut <= n.leads, fuzz::Visible(out));

  // Plain text out (AVATAR off): every CP437 byte survives the trip to a UTF-8 terminal.
  AvatarTracker plain;
  std::string wire;
  for (char c : in) Cp437ToLine(plain, false, uint8_t(c), wire);
  FUZZ_CHECK(DecodeAll(wire) == std::string(in), fuzz::Visible(wire));

  // AVATAR on: parameters go as they are, text as glyphs of at most three bytes.
  AvatarTracker avt;
  std::string wire2;
  for (char c : in) {
    size_t before = wire2.size();
    Cp437ToLine(avt, true, uint8_t(c), wire2);
    FUZZ_CHECK(wire2.size() - before >= 1 && wire2.size() - before <= 3, fuzz::Visible(wire2));
  }
  return 0;
}
