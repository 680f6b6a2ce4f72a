#pragma once
// What a caller that answers no telnet option sees of a door's bytes: the commands taken out,
// a doubled IAC kept once. The state carries over between reads, so a command split across
// two reads is still taken out whole.
#include <cstddef>
#include <string>

namespace testsupport {

struct TelnetFilter {
  int state = 0;  // 0 text, 1 after IAC, 2 option byte to come, 3 in SB, 4 IAC in SB
  // The text of the n bytes at p, with the telnet commands among them taken out.
  std::string Take(const char* p, size_t n);
};

}  // namespace testsupport
