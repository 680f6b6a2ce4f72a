#pragma once
// What decoding a caller's UTF-8 bytes must keep, counted from its input and its output: the
// ASCII bytes, all and in order, and no more glyphs than sequences began (lead bytes C2..F4).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace linktest {

struct DecodingCounts {
  std::string asciiIn, asciiOut;
  size_t leads = 0;    // sequences begun in the input
  size_t highOut = 0;  // glyphs above ASCII in the output
};

inline DecodingCounts CountDecoding(std::string_view in, std::string_view out) {
  DecodingCounts n;
  for (char c : in) {
    if (uint8_t(c) < 0x80) n.asciiIn.push_back(c);
    if (uint8_t(c) >= 0xC2 && uint8_t(c) <= 0xF4) ++n.leads;
  }
  for (char c : out) {
    if (uint8_t(c) < 0x80) n.asciiOut.push_back(c);
    else ++n.highOut;
  }
  return n;
}

}  // namespace linktest
