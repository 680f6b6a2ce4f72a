#pragma once
// RemoteAccess text codes in output: the output channel hands every byte to ExpandTextCode and
// sends and draws what comes back.
#include <cstdint>
#include <string>

namespace door::texts {

// One byte of output in; what is to be sent and drawn out (empty inside a code).
std::string ExpandTextCode(uint8_t c);
// The expansion of one ^F or ^K code (ctl, code) as it would be shown; the output channel
// measures centred lines with it.
std::string TextCodeExpansion(uint8_t ctl, uint8_t code);

}  // namespace door::texts
