// The telnet filter: a state machine whose states each list their transitions as byte ranges
// (the first range that holds the byte gives the action and the next state), so each state
// reads on its own: plain data, just after a delivered CR, after IAC, waiting for an option
// byte, inside a subnegotiation, after IAC inside a subnegotiation. Unknown commands are
// dropped; a subnegotiation ends at IAC SE, at any other command, or once it has run past
// kMaxSubnegotiation bytes, so a broken or hostile one cannot swallow the session.
#include "door/link/telnet.h"

#include <cstddef>

namespace bixo::door::link {

namespace {

using namespace telnet;

enum Phase : uint8_t { kData, kAfterCr, kAfterIac, kOption, kSub, kSubIac, kPhaseCount };
enum Action : uint8_t { aDeliver, aDrop, aDeliverIac, aVerb, aNegotiate, aSubStart, aSubByte };

struct Transition {
  uint8_t first, last;  // the bytes it takes
  Action action;
  Phase next;
};

constexpr uint8_t kCr = 0x0D, kLf = 0x0A, kNul = 0x00;

// Everything is data but IAC; a CR is remembered.
constexpr Transition kDataState[] = {
    {0x00, kCr - 1, aDeliver, kData},
    {kCr, kCr, aDeliver, kAfterCr},
    {kCr + 1, kIac - 1, aDeliver, kData},
    {kIac, kIac, aDrop, kAfterIac},
};
// The NUL or LF that follows a CR is dropped (CR NUL and CR LF are the caller's Enter).
constexpr Transition kAfterCrState[] = {
    {kNul, kNul, aDrop, kData},
    {kNul + 1, kLf - 1, aDeliver, kData},
    {kLf, kLf, aDrop, kData},
    {kLf + 1, kCr - 1, aDeliver, kData},
    {kCr, kCr, aDeliver, kAfterCr},
    {kCr + 1, kIac - 1, aDeliver, kData},
    {kIac, kIac, aDrop, kAfterIac},
};
// A command: IAC IAC is a data byte, SB opens a subnegotiation, a verb waits for its option,
// anything else (NOP, BRK, AYT, SE out of place, ...) is dropped.
constexpr Transition kAfterIacState[] = {
    {0x00, kSb - 1, aDrop, kData},
    {kSb, kSb, aSubStart, kSub},
    {kWill, kDont, aVerb, kOption},
    {kIac, kIac, aDeliverIac, kData},
};
// Any byte is the option of the verb.
constexpr Transition kOptionState[] = {
    {0x00, 0xFF, aNegotiate, kData},
};
// Inside a subnegotiation every byte counts towards the bound.
constexpr Transition kSubState[] = {
    {0x00, kIac - 1, aSubByte, kSub},
    {kIac, kIac, aDrop, kSubIac},
};
// IAC SE ends it, IAC IAC (and IAC SB) is a byte inside it, a verb starts a negotiation, any
// other command ends it too.
constexpr Transition kSubIacState[] = {
    {0x00, kSb - 1, aDrop, kData},
    {kSb, kSb, aSubByte, kSub},
    {kWill, kDont, aVerb, kOption},
    {kIac, kIac, aSubByte, kSub},
};

struct State {
  const Transition* transitions;
  size_t count;
};
template <size_t N>
constexpr State StateOf(const Transition (&t)[N]) { return {t, N}; }

// By Phase.
constexpr State kStates[kPhaseCount] = {
    StateOf(kDataState),   StateOf(kAfterCrState), StateOf(kAfterIacState),
    StateOf(kOptionState), StateOf(kSubState),     StateOf(kSubIacState),
};

// Whether every state's ranges run from 00h to FFh in order, without gap or overlap.
constexpr bool StatesCoverEveryByte() {
  for (const State& st : kStates) {
    int next = 0;
    for (size_t i = 0; i < st.count; ++i) {
      if (st.transitions[i].first != next || st.transitions[i].last < st.transitions[i].first)
        return false;
      next = st.transitions[i].last + 1;
    }
    if (next != 256) return false;
  }
  return true;
}
static_assert(StatesCoverEveryByte(), "a telnet state leaves a byte without a transition");

// The transition of the state that takes b.
const Transition& TransitionFor(Phase phase, uint8_t b) {
  const State& st = kStates[phase];
  size_t i = 0;
  while (i + 1 < st.count && b > st.transitions[i].last) ++i;
  return st.transitions[i];
}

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

// Runs one byte through the state machine.
int TelnetReceive(TelnetState& s, uint8_t b, std::string& replies) {
  Phase phase = s.phase < kPhaseCount ? Phase(s.phase) : kData;
  const Transition& step = TransitionFor(phase, b);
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
