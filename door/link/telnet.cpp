// The telnet filter: one transition table indexed by phase and byte class gives the action and
// the next phase. Phases: plain data, just after a delivered CR, after IAC, waiting for an
// option byte, inside a subnegotiation, after IAC inside a subnegotiation. Unknown commands are
// dropped; a subnegotiation ends at IAC SE, at any other command, or once it has run past
// kMaxSubnegotiation bytes, so a broken or hostile one cannot swallow the session.
#include "door/link/telnet.h"

namespace bixo::door::link {

namespace {

using namespace telnet;

enum Phase : uint8_t { kData, kAfterCr, kAfterIac, kOption, kSub, kSubIac, kPhaseCount };
enum ByteClass : uint8_t { cOther, cIac, cSb, cSe, cVerb, cCommand, cCr, cNul, cLf, kClassCount };
enum Action : uint8_t { aDeliver, aDrop, aDeliverIac, aVerb, aNegotiate, aSubStart, aSubByte };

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
    {{aDrop, kData}, {aDeliverIac, kData}, {aSubStart, kSub}, {aDrop, kData},
     {aVerb, kOption}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}},
    // kOption: any byte is the option.
    {{aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData},
     {aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData}, {aNegotiate, kData},
     {aNegotiate, kData}},
    // kSub: every byte counts towards the bound.
    {{aSubByte, kSub}, {aDrop, kSubIac}, {aSubByte, kSub}, {aSubByte, kSub}, {aSubByte, kSub},
     {aSubByte, kSub}, {aSubByte, kSub}, {aSubByte, kSub}, {aSubByte, kSub}},
    // kSubIac: IAC SE ends it, IAC IAC is a data byte inside it, a verb starts a negotiation.
    {{aDrop, kData}, {aSubByte, kSub}, {aSubByte, kSub}, {aDrop, kData},
     {aVerb, kOption}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}, {aDrop, kData}},
};

bool LocalAgreed(uint8_t opt) { return opt == kOptEcho || opt == kOptSga || opt == kOptBinary; }
bool RemoteAgreed(uint8_t opt) { return opt == kOptSga || opt == kOptBinary; }

void Reply(std::string& replies, uint8_t verb, uint8_t opt) {
  replies.push_back(char(kIac));
  replies.push_back(char(verb));
  replies.push_back(char(opt));
}

// A request to turn a side on (WILL for his side, DO for ours), by RFC 1143: from NO, agree or
// refuse; an answer to our own request is taken without a word; an echo of the state is
// ignored. A refusal still waiting unsent answers a repeated request too.
void RequestOn(TelnetSide& side, bool agreed, bool& refusalQueued, uint8_t yes, uint8_t no,
               uint8_t opt, std::string& replies) {
  switch (side) {
    case TelnetSide::No:
      if (agreed) {
        side = TelnetSide::Yes;
        Reply(replies, yes, opt);
      } else if (!refusalQueued) {
        refusalQueued = true;
        Reply(replies, no, opt);
      }
      break;
    case TelnetSide::WantYes: side = TelnetSide::Yes; break;
    case TelnetSide::Yes: break;
  }
}

// A request to turn a side off (WONT, DONT): always granted, confirmed when the side was on.
// A line handed over by the BBS may have agreed things we never saw, so the first word about
// a side that we hold off is answered too; after that an off stays unanswered.
void RequestOff(TelnetSide& side, bool& heard, uint8_t no, uint8_t opt, std::string& replies) {
  const bool firstWord = !heard;
  heard = true;
  if (side == TelnetSide::Yes || (side == TelnetSide::No && firstWord)) Reply(replies, no, opt);
  side = TelnetSide::No;
}

// Answers one request.
void Negotiate(TelnetState& s, uint8_t verb, uint8_t opt, std::string& replies) {
  TelnetOption& o = s.options[opt];
  ++s.requests;
  switch (verb) {
    case kDo:
      o.usHeard = true;
      RequestOn(o.us, LocalAgreed(opt), s.wontQueued[opt], kWill, kWont, opt, replies);
      break;
    case kDont: RequestOff(o.us, o.usHeard, kWont, opt, replies); break;
    case kWill:
      o.himHeard = true;
      RequestOn(o.him, RemoteAgreed(opt), s.dontQueued[opt], kDo, kDont, opt, replies);
      break;
    case kWont: RequestOff(o.him, o.himHeard, kDont, opt, replies); break;
  }
}

// Asks for a side to be turned on unless it is on or asked for already.
void AskOn(TelnetSide& side, uint8_t verb, uint8_t opt, std::string& out) {
  if (side != TelnetSide::No) return;
  side = TelnetSide::WantYes;
  Reply(out, verb, opt);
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
    case aSubStart: s.subLength = 0; return -1;
    case aSubByte:
      if (++s.subLength >= kMaxSubnegotiation) s.phase = kData;  // no end came: taken as ended
      return -1;
    case aDrop: return -1;
  }
  return -1;
}

// No refusal waits any more: the next request is answered afresh.
void TelnetRepliesGone(TelnetState& s) {
  for (int opt = 0; opt < 256; ++opt) s.wontQueued[opt] = s.dontQueued[opt] = false;
}

// The opening offer, in the order telnet BBSes send it.
void TelnetOffer(TelnetState& s, std::string& out) {
  AskOn(s.options[kOptEcho].us, kWill, kOptEcho, out);
  AskOn(s.options[kOptSga].us, kWill, kOptSga, out);
  AskOn(s.options[kOptSga].him, kDo, kOptSga, out);
  AskOn(s.options[kOptBinary].us, kWill, kOptBinary, out);
  AskOn(s.options[kOptBinary].him, kDo, kOptBinary, out);
}

// Doubles IAC; every other byte goes as it is.
void TelnetEscape(uint8_t c, std::string& out) {
  out.push_back(char(c));
  if (c == kIac) out.push_back(char(c));
}

// Whether we do the option now.
bool TelnetLocalOn(const TelnetState& s, uint8_t option) {
  return s.options[option].us == TelnetSide::Yes;
}

// Whether the caller does the option now.
bool TelnetRemoteOn(const TelnetState& s, uint8_t option) {
  return s.options[option].him == TelnetSide::Yes;
}

}  // namespace bixo::door::link
