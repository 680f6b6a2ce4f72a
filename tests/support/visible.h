#pragma once
// Bytes as text for a failure message: printable ASCII as it is, the rest as <XX>.
#include <cstdio>
#include <string>
#include <string_view>

namespace testenv {

inline std::string Visible(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out.push_back(char(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace testenv
