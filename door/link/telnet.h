#pragma once
// The telnet side of a line. Going out, 0FFh is doubled (IAC IAC). Coming in, a table-driven
// state machine takes commands, option negotiation and subnegotiation out of the caller's
// bytes, turns CR NUL and CR LF into CR, and answers the caller's requests the way a telnet BBS
// does: we do ECHO, SUPPRESS-GO-AHEAD and BINARY, we let the caller do BINARY and
// SUPPRESS-GO-AHEAD, everything else is refused. An answer is sent only for a change of state
// or for the first word about an option's side, so two ends can never talk each other into a
// loop.
#include <cstdint>
#include <string>

namespace door::link {

namespace telnet {
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250;
constexpr uint8_t kBrk = 243, kSe = 240;
constexpr uint8_t kOptBinary = 0, kOptEcho = 1, kOptSga = 3;
}  // namespace telnet

struct TelnetState {
  uint8_t phase = 0;          // where the machine stands (see telnet.cpp)
  uint8_t verb = 0;           // WILL/WONT/DO/DONT waiting for its option byte
  uint8_t options[256] = {};  // per option: on here, on there, each side answered once
};

// Feeds one byte that came from the caller. Returns the byte to deliver, or -1 when the byte
// belongs to telnet. Answers to negotiation are appended to replies.
int TelnetReceive(TelnetState& s, uint8_t b, std::string& replies);
// Appends c as it must travel to a telnet caller.
void TelnetEscape(uint8_t c, std::string& out);
// Whether we agreed to do the option / the caller agreed to do it (tests, status).
bool TelnetLocalOn(const TelnetState& s, uint8_t option);
bool TelnetRemoteOn(const TelnetState& s, uint8_t option);

}  // namespace door::link
