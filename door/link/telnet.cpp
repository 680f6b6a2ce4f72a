// The telnet filter: one transition table indexed by phase and byte class gives the action and
// the next phase. Phases: plain data, just after a delivered CR, after IAC, waiting for an
// option byte, inside a subnegotiation, after IAC inside a subnegotiation. Unknown commands are
// dropped; a subnegotiation ends at IAC SE (or at any other command, so a broken one cannot
// swallow the session).
#include "door/link/telnet.h"

namespace door::link {

namespace {

using namespace telnet;

enum Phase : uint8_t { kData, kAfterCr, kAfterIac, kOption, kSub, kSubIac, kPhaseCount };
enum ByteClass : uint8_t { cOther, cIac, cSb, cSe, cVerb, cCommand, cCr, cNul, cLf, kClassCount };
enum Action : uint8_t { aDeliver, aDrop, aDeliverIac, aVerb, aNegotiate };

struct Step {
  Action action;
  Phase next;
};

ByteClass ClassOf(uint8_t b) {
  switch (b) {
    case kIac: return cIac;
    case kSb: return cSb;
    case kSe: return cSe;
    case kWill: case kWont: case kDo: case kDont: return cVerb;
    case 0x0D: return cCr;
    case 0x00: return cNul;
    case 0x0A: return cLf;
    default: return (b > kSe && b < kSb) ? cCommand : cOther;
  }
}

// Rows: phase; columns: cOther, cIac, cSb, cSe, cVerb, cCommand, cCr, cNul, cLf.
constexpr Step kTable[kPhaseCount][kClassCount] = {
    // kData: everything is data but IAC.
    {{aDeliver, kData}, {aDrop, kAfterIac}, {aDeliver, kData}, {aDeliver, kData},
     {aDeliver, kData}, {aDeliver, kData}, {aDeliver, kAfterCr}, {aDeliver, kData},
     {aDeliver, kData}},
    // kAfterCr: the NUL or LF that follows a CR is dropped.
    {{aDeliver, kData}, {aDrop, kAfterIac}, {aDeliver, kData}, {aDeliver, kData},
     {aDeliver, kData}, {aDeliver, kData}, {aDeliver, kAfterCr}, {aDrop, kData},
     {aDrop, kData}},
    // kAfterIac
    {{aDrop, kData}, {aDeliverIac, kData}, {aDrop, kSub}, {aDrop, kData},
     {aVerb, kOption}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}},
    // kOption: any byte is the option.
    {{aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData},
     {aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData},
     {aNegotiate, kData}},
    // kSub
    {{aDrop, kSub}, {aDrop, kSubIac}, {aDrop, kSub}, {aDrop, kSub}, {aDrop, kSub},
     {aDrop, kSub}, {aDrop, kSub}, {aDrop, kSub}, {aDrop, kSub}},
    // kSubIac: IAC SE ends it, IAC IAC is a data byte inside it, a verb starts a negotiation.
    {{aDrop, kData}, {aDrop, kSub}, {aDrop, kSub}, {aDrop, kData},
     {aVerb, kOption}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}},
};

// Per option and side: on now, and whether we ever answered about it. A line handed over by
// the BBS may already have agreed things we never saw, so the first word about a side is
// always answered; after that only changes are.
constexpr uint8_t kLocalOn = 1, kRemoteOn = 2, kLocalKnown = 4, kRemoteKnown = 8;

bool LocalAgreed(uint8_t opt) { return opt == kOptEcho || opt == kOptSga || opt == kOptBinary; }
bool RemoteAgreed(uint8_t opt) { return opt == kOptSga || opt == kOptBinary; }

void Reply(std::string& replies, uint8_t verb, uint8_t opt) {
  replies.push_back(char(kIac));
  replies.push_back(char(verb));
  replies.push_back(char(opt));
}

// Sets or clears a side of an option, answering when that changes it or is its first word.
void Settle(uint8_t& o, uint8_t onBit, uint8_t knownBit, bool on, uint8_t verb, uint8_t opt,
            std::string& replies) {
  bool was = o & onBit;
  if (was == on && (o & knownBit)) return;
  o = uint8_t((o & ~onBit) | (on ? onBit : 0) | knownBit);
  Reply(replies, verb, opt);
}

// Answers one request.
void Negotiate(TelnetState& s, uint8_t verb, uint8_t opt, std::string& replies) {
  uint8_t& o = s.options[opt];
  switch (verb) {
    case kDo: {
      bool yes = LocalAgreed(opt);
      Settle(o, kLocalOn, kLocalKnown, yes, yes ? kWill : kWont, opt, replies);
      break;
    }
    case kDont: Settle(o, kLocalOn, kLocalKnown, false, kWont, opt, replies); break;
    case kWill: {
      bool yes = RemoteAgreed(opt);
      Settle(o, kRemoteOn, kRemoteKnown, yes, yes ? kDo : kDont, opt, replies);
      break;
    }
    case kWont: Settle(o, kRemoteOn, kRemoteKnown, false, kDont, opt, replies); break;
  }
}

}  // namespace

// Runs one byte through the transition table.
int TelnetReceive(TelnetState& s, uint8_t b, std::string& replies) {
  Phase phase = s.phase < kPhaseCount ? Phase(s.phase) : kData;
  const Step& step = kTable[phase][ClassOf(b)];
  s.phase = step.next;
  switch (step.action) {
    case aDeliver: return b;
    case aDeliverIac: return kIac;
    case aVerb: s.verb = b; return -1;
    case aNegotiate: Negotiate(s, s.verb, b, replies); return -1;
    case aDrop: return -1;
  }
  return -1;
}

// Doubles IAC; every other byte goes as it is.
void TelnetEscape(uint8_t c, std::string& out) {
  out.push_back(char(c));
  if (c == kIac) out.push_back(char(c));
}

// Whether we do the option now.
bool TelnetLocalOn(const TelnetState& s, uint8_t option) { return s.options[option] & kLocalOn; }

// Whether the caller does the option now.
bool TelnetRemoteOn(const TelnetState& s, uint8_t option) { return s.options[option] & kRemoteOn; }

}  // namespace door::link
