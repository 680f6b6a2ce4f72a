#pragma once
// RemoteAccess text codes in output: the output channel hands every byte to ExpandTextCode and
// sends and draws what comes back.
#include <cstdint>
#include <string>

namespace door::texts {

std::string ExpandTextCode(uint8_t c);

}  // namespace door::texts
