// Telnet before the door: the options a telnet BBS takes for a character-mode caller, and a
// prompt reader that answers the client's negotiation (each option once, so two ends never
// loop), drops every other telnet command and reads the caller's answers byte by byte.
#include "tools/lib/standin_telnet.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace tools {

namespace {

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0, kEcho = 1, kSga = 3;

enum Phase : uint8_t { kData, kAfterIac, kAfterVerb, kInSb, kSbIac };

// How often a waiting prompt looks at the stop flag (a signal may come just before a poll).
constexpr int kStopCheckMs = 250;

// One byte from the caller within idleMs: the byte, -1 on time-out, -2 when the caller is gone
// (or the stand-in stops).
int ReadByte(int fd, const CallerTelnet& t, int idleMs) {
  pollfd p{fd, POLLIN, 0};
  for (int waited = 0;;) {
    if (t.stop && *t.stop) return -2;
    const int slice = std::min(kStopCheckMs, idleMs - waited);
    int r = poll(&p, 1, slice);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      waited += slice;
      if (waited >= idleMs) return -1;
      continue;
    }
    if (r < 0) return -2;
    uint8_t b;
    ssize_t got = recv(fd, &b, 1, 0);
    if (got == 1) return b;
    if (got < 0 && errno == EINTR) continue;
    return -2;
  }
}

// The answer to a client's WILL/DO of an option we did not offer: refuse it, once.
void Answer(CallerTelnet& t, uint8_t verb, uint8_t opt, std::string& reply) {
  bool ours = verb == kDo ? (opt == kEcho || opt == kSga || opt == kBinary)
                          : (opt == kSga || opt == kBinary);
  if (verb != kDo && verb != kWill) return;  // WONT/DONT: nothing to answer
  if (ours || t.answered[opt]) return;
  t.answered[opt] = true;
  reply += char(kIac);
  reply += char(verb == kDo ? kWont : kDont);
  reply += char(opt);
}

}  // namespace

// Asks the client for character mode.
bool SendCharacterMode(int fd) {
  const char opts[] = {char(kIac), char(kWill), char(kEcho),   char(kIac), char(kWill),
                       char(kSga), char(kIac),  char(kDo),     char(kSga), char(kIac),
                       char(kWill), char(kBinary), char(kIac), char(kDo),  char(kBinary)};
  return SendText(fd, std::string_view(opts, sizeof opts));
}

// The telnet machine for the prompts.
int CallerTelnetByte(CallerTelnet& t, uint8_t b, std::string& reply) {
  switch (t.phase) {
    case kData:
      if (b == kIac && t.telnet) {
        t.phase = kAfterIac;
        return -1;
      }
      if (t.lastWasCr && (b == '\n' || b == 0)) {
        t.lastWasCr = false;
        return -1;
      }
      t.lastWasCr = b == '\r';
      return b;
    case kAfterIac:
      if (b == kIac) {
        t.phase = kData;
        t.lastWasCr = false;
        return kIac;
      }
      if (b >= kWill && b <= kDont) {
        t.verb = b;
        t.phase = kAfterVerb;
      } else {
        t.phase = b == kSb ? kInSb : kData;
      }
      return -1;
    case kAfterVerb:
      Answer(t, t.verb, b, reply);
      t.phase = kData;
      return -1;
    case kInSb:
      if (b == kIac) t.phase = kSbIac;
      return -1;
    default:  // kSbIac
      t.phase = b == kSe ? kData : kInSb;
      return -1;
  }
}

// Sends everything; false once the caller is gone.
bool SendText(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t w = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    text.remove_prefix(size_t(w));
  }
  return true;
}

namespace {

// One byte from the caller through the telnet machine (answers sent): c is the data byte, or
// -1 when the byte was telnet.
PromptResult NextData(int fd, CallerTelnet& t, int idleMs, int& c) {
  int b = ReadByte(fd, t, idleMs);
  if (b == -1) return PromptResult::TimedOut;
  if (b == -2) return PromptResult::HungUp;
  std::string reply;
  c = CallerTelnetByte(t, uint8_t(b), reply);
  if (!reply.empty() && !SendText(fd, reply)) return PromptResult::HungUp;
  return PromptResult::Ok;
}

}  // namespace

// A line with echo; printable ASCII only, backspace and delete rub out.
PromptResult AskLine(int fd, CallerTelnet& t, std::string_view text, size_t maxLen, int idleMs,
                     std::string& answer) {
  answer.clear();
  if (!SendText(fd, text)) return PromptResult::HungUp;
  for (;;) {
    int c = 0;
    if (PromptResult r = NextData(fd, t, idleMs, c); r != PromptResult::Ok) return r;
    if (c < 0) continue;
    if (c == '\r' || c == '\n') {
      if (c == '\n') t.lastWasCr = false;
      SendText(fd, "\r\n");
      return PromptResult::Ok;
    }
    if ((c == 8 || c == 127) && !answer.empty()) {
      answer.pop_back();
      SendText(fd, "\b \b");
    } else if (c >= 32 && c < 127 && answer.size() < maxLen) {
      answer += char(c);
      SendText(fd, std::string(1, char(c)));
    }
  }
}

// One key; a CR comes back as '\r' (the caller took the default).
PromptResult AskKey(int fd, CallerTelnet& t, std::string_view text, int idleMs, char& key) {
  if (!SendText(fd, text)) return PromptResult::HungUp;
  for (;;) {
    int c = 0;
    if (PromptResult r = NextData(fd, t, idleMs, c); r != PromptResult::Ok) return r;
    if (c < 0 || c == '\n' || c == 0) continue;
    key = char(c);
    if (c >= 32 && c < 127) SendText(fd, std::string(1, char(c)));
    SendText(fd, "\r\n");
    return PromptResult::Ok;
  }
}

// Takes the line end that came with the last answer, byte by byte as it arrives within waitMs:
// the rest of a CR LF / CR NUL, or a whole CR, CR LF or LF typed after a one-key answer; telnet
// commands on the way go through the machine. The first other byte stays for the door.
void SwallowLineEnd(int fd, CallerTelnet& t, int waitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
  bool afterCr = t.lastWasCr;
  t.lastWasCr = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, int(std::max<int64_t>(0, left.count())));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    uint8_t b;
    if (recv(fd, &b, 1, MSG_PEEK) != 1) return;
    if (t.phase != kData || (t.telnet && b == kIac)) {
      int c = 0;
      if (NextData(fd, t, 0, c) != PromptResult::Ok) return;
      continue;
    }
    const bool takes = afterCr ? (b == '\n' || b == 0) : (b == '\r' || b == '\n');
    if (!takes) return;
    recv(fd, &b, 1, 0);
    if (b != '\r') return;
    afterCr = true;
  }
}

}  // namespace tools
