#pragma once
// The telnet side of a line. Going out, 0FFh is doubled (IAC IAC). Coming in, a table-driven
// state machine takes commands, option negotiation and subnegotiation out of the caller's
// bytes and turns CR NUL and CR LF into CR. Options are negotiated as a telnet BBS does it:
// at the start the door offers to ECHO and to SUPPRESS-GO-AHEAD and asks the caller to
// SUPPRESS-GO-AHEAD (character mode: each key travels at once, and the door echoes it), and
// offers and asks BINARY both ways (bytes above 127 both ways, so a UTF-8 or CP437 key is not
// cut to 7 bits). Everything else is refused; the window size (NAWS) and the terminal type
// (TTYPE) are not asked for, as the door draws for the PC's 80 x 25 screen in the graphics the
// BBS's drop file names, whatever the caller's window says. Each side of each option follows
// RFC 1143's Q method, so two ends can never talk each other into a loop and a caller that
// agreed with the BBS before the door started answers none of the door's offers again.
#include <cstdint>
#include <string>

namespace bixo::door::link {

namespace telnet {
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250;
constexpr uint8_t kBrk = 243, kSe = 240;
constexpr uint8_t kOptBinary = 0, kOptEcho = 1, kOptSga = 3;
}  // namespace telnet

// One side of an option, as RFC 1143 names its states. The door never asks to turn an option
// off, so WANTNO and the queue bit never arise.
enum class TelnetSide : uint8_t { No, Yes, WantYes };

struct TelnetOption {
  TelnetSide us = TelnetSide::No;    // we do it
  TelnetSide him = TelnetSide::No;   // the caller does it
  bool usHeard = false, himHeard = false;  // a word about that side has come
};

// A subnegotiation longer than this is no real one (the longest a client sends, its
// environment, takes a few hundred bytes): it is taken as ended, so a caller who opens one and
// never closes it cannot swallow every key after it.
constexpr uint16_t kMaxSubnegotiation = 4096;

struct TelnetState {
  uint8_t phase = 0;          // where the machine stands (see telnet.cpp)
  uint8_t verb = 0;           // WILL/WONT/DO/DONT waiting for its option byte
  uint16_t subLength = 0;     // bytes of the open subnegotiation so far
  uint32_t requests = 0;      // option requests taken, answered or not (the line counts floods)
  TelnetOption options[256] = {};
  // A refusal (WONT, DONT) of the option is waiting unsent with our replies: a repeated request
  // is answered by that one, so a caller who repeats it without reading costs nothing more.
  bool wontQueued[256] = {}, dontQueued[256] = {};
};

// Feeds one byte that came from the caller. Returns the byte to deliver, or -1 when the byte
// belongs to telnet. Answers to negotiation are appended to replies.
int TelnetReceive(TelnetState& s, uint8_t b, std::string& replies);
// Our replies have been handed on or thrown away: a request from now on gets a reply of its own.
void TelnetRepliesGone(TelnetState& s);
// Appends the door's opening offer (WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY) for
// each side not yet on or asked for.
void TelnetOffer(TelnetState& s, std::string& out);
// Appends c as it must travel to a telnet caller.
void TelnetEscape(uint8_t c, std::string& out);
// Whether we agreed to do the option / the caller agreed to do it (tests, status).
bool TelnetLocalOn(const TelnetState& s, uint8_t option);
bool TelnetRemoteOn(const TelnetState& s, uint8_t option);

}  // namespace bixo::door::link
