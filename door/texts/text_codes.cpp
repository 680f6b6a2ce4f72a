// Text codes: until the codes are expanded, every byte passes unchanged.
#include "door/texts/text_codes.h"

namespace door::texts {

// Passes the byte on.
std::string ExpandTextCode(uint8_t c) { return std::string(1, char(c)); }

// The code as it stands.
std::string TextCodeExpansion(uint8_t ctl, uint8_t code) {
  return std::string{char(ctl), char(code)};
}

}  // namespace door::texts
