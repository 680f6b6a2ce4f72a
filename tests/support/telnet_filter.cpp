/*
 * Runs a five-state machine over the bytes, appending to the output only for text and a doubled
 * IAC.
 */
#include "tests/support/telnet_filter.h"

#include <cstdint>

namespace testsupport {

std::string TelnetFilter::Take(const char* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = uint8_t(p[i]);
    switch (state) {
      case 0: if (b == 255) state = 1; else out += char(b); break;
      case 1:
        if (b == 255) { out += char(b); state = 0; }
        else if (b >= 251) state = 2;
        else if (b == 250) state = 3;
        else state = 0;
        break;
      case 2: state = 0; break;
      case 3: if (b == 255) state = 4; break;
      // Inside SB only 255 240 ends it; after any other pair the bytes stay dropped.
      default: state = b == 240 ? 0 : 3; break;
    }
  }
  return out;
}

}  // namespace testsupport
