// Our transmit buffer, the FOSSIL's in place of the driver's. Bytes are stored as they travel
// (UTF-8 glyphs, doubled IACs) and handed to the kernel in large non-blocking writes: before
// every wait (a flush hook), when the buffer is full, at DrainOutput and release, and once the
// oldest byte has waited 20 ms of busy work. A full kernel queue makes the write wait in poll,
// as the FOSSIL's transmit-with-wait did, but only while the line lives, and a write that makes
// no progress at all for the stall limit (a caller whose terminal stopped reading) is given up,
// so the door itself never hangs on its caller; until that caller reads again, later writes
// don't wait at all.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "door/core/library_state_internal.h"
#include "door/link/fossil.h"
#include "door/link/line.h"
#include "door/link/link_hooks.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "platform/wait.h"
#include "platform/clock_internal.h"

namespace bixo::door::link {

namespace {

constexpr int kWritePollMs = 100;
constexpr unsigned kDrainStepMs = 20;

// One write that never blocks and never raises SIGPIPE; -1 with errno as write sets it.
ssize_t WriteSome(const uint8_t* p, size_t n) {
  LineState& l = line;
  if (l.outKind == FdKind::Socket) return send(l.outFd, p, n, MSG_DONTWAIT | MSG_NOSIGNAL);
  int flags = fcntl(l.outFd, F_GETFL);
  bool toggle = flags >= 0 && !(flags & O_NONBLOCK);
  if (toggle) fcntl(l.outFd, F_SETFL, flags | O_NONBLOCK);
  ssize_t r = write(l.outFd, p, n);
  int err = errno;
  if (toggle) fcntl(l.outFd, F_SETFL, flags);
  errno = err;
  return r;
}

// The earlier of two deadlines, 0 standing for none.
uint64_t EarlierDeadline(uint64_t a, uint64_t b) {
  if (a == 0) return b;
  return b != 0 && b < a ? b : a;
}

void Append(std::string_view bytes) {
  if (line.tx.empty()) line.oldestQueuedMs = platform::MonotonicMs();
  line.tx.append(bytes);
}

}  // namespace

// Writes n bytes, waiting for room while the line lives; false when it died, stalled or the
// deadline passed. After one stall the next writes wait no more until the kernel takes bytes.
// While it waits, the door's work goes on through the WaitToSend hook (the guard counts the
// caller's time, the sysop's keys and end requests act); during the end there is no hook to
// call, only the bounded wait for room.
bool WriteAll(const uint8_t* p, size_t n, uint64_t deadlineMs, size_t* sent) {
  LineState& l = line;
  deadlineMs = EarlierDeadline(deadlineMs, l.endDeadlineMs);
  uint64_t stallStart = 0;  // when the kernel last took nothing, 0 while it takes bytes
  while (n > 0) {
    if (!l.open || l.lost) return false;
    ssize_t r = WriteSome(p, n);
    if (r > 0) {
      p += r;
      n -= size_t(r);
      if (sent) *sent += size_t(r);
      stallStart = 0;
      l.stalled = false;
      l.heldRequests = 0;  // the caller reads: its requests are answered as they come
      continue;
    }
    if (r < 0 && errno == EINTR) {
      platform::CheckPendingSignals();
      continue;
    }
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      MarkLost();  // EPIPE, ECONNRESET, EIO: the other side is gone
      return false;
    }
    if (l.stalled) return false;  // the caller still reads nothing
    uint64_t now = platform::MonotonicMs();
    if (deadlineMs != 0 && now >= deadlineMs) {
      // A drain that ran out of time: the caller is as good as stalled, and the flush of the
      // release right after must not wait for it all over again.
      l.stalled = true;
      return false;
    }
    if (stallStart == 0) stallStart = now;
    if (now - stallStart >= l.stallLimitMs) {
      l.stalled = true;
      return false;
    }
    if (platform::exitState.ending || !HookWaitToSend(l.outFd)) {
      pollfd pf{l.outFd, POLLOUT, 0};
      // The fake clock of tests moves on instead of the real one.
      int ready = poll(&pf, 1, platform::FakeClockActive() ? 0 : kWritePollMs);
      if (ready <= 0) platform::CheckPendingSignals();  // SIGHUP/SIGTERM end even a stuck send
      if (ready < 0 && errno != EINTR) { MarkLost(); return false; }
      if (ready == 0 && platform::FakeClockActive()) platform::AdvanceFakeClockMs(kWritePollMs);
    }
    pollfd pf{l.outFd, POLLOUT, 0};
    if (poll(&pf, 1, 0) == 1 && (pf.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      MarkLost();
      return false;
    }
    if (!LineAlive()) return false;
  }
  return true;
}

// Queues one byte for the caller, converted and escaped as the line needs.
void QueueByte(uint8_t c) {
  LineState& l = line;
  if (l.tx.empty()) l.oldestQueuedMs = platform::MonotonicMs();
  if (l.utf8) {
    // Converted straight into the queue; telnet then doubles any IAC among the new bytes.
    const size_t from = l.tx.size();
    Cp437ToLine(l.avatarOut, door::core::Lib.AvatarMode, c, l.tx);
    if (l.telnet)
      for (size_t i = from; i < l.tx.size(); ++i)
        if (uint8_t(l.tx[i]) == telnet::kIac) l.tx.insert(++i, 1, char(telnet::kIac));
  } else {
    l.tx.push_back(char(c));
    if (l.telnet && c == telnet::kIac) l.tx.push_back(char(c));
  }
  if (l.tx.size() >= kTransmitCapacity) FlushTransmit();
}

// Queues the glyph of c in the line's character set, outside the AVATAR tracking: UTF-8 glyph
// bytes are never IAC, a CP437 stand-in or printable byte may be (FFh) and is doubled.
void QueueGlyph(uint8_t c) {
  LineState& l = line;
  if (l.tx.empty()) l.oldestQueuedMs = platform::MonotonicMs();
  const size_t from = l.tx.size();
  Cp437GlyphToLine(l.utf8, c, l.tx);
  if (l.telnet)
    for (size_t i = from; i < l.tx.size(); ++i)
      if (uint8_t(l.tx[i]) == telnet::kIac) l.tx.insert(++i, 1, char(telnet::kIac));
  if (l.tx.size() >= kTransmitCapacity) FlushTransmit();
}

// Queues bytes that must travel as they are (telnet answers).
void QueueRaw(std::string_view bytes) {
  if (!line.open || line.lost || bytes.empty()) return;
  Append(bytes);
  if (line.tx.size() >= kTransmitCapacity) FlushTransmit();
}

// Queues telnet replies. While our output cannot go (a send waits for the caller, or gave up on
// one who reads nothing) the requests behind them are counted: a caller who keeps asking and
// reads none of the answers is a flood, not a terminal, and its line is hung up as a dead one,
// so the session ends the normal way (the guard finds no carrier) with its record written.
void QueueReplies(std::string_view replies, uint32_t requests) {
  LineState& l = line;
  if (l.sending || l.stalled) {
    const bool first = l.heldRequests <= kMaxHeldRequests;  // the cause is told once
    l.heldRequests += requests;
    if (l.heldRequests > kMaxHeldRequests) {
      if (first)
        HookReportHangUpCause("The caller sent more than " + std::to_string(kMaxHeldRequests) +
                              " telnet option requests and read none of the answers: hung up "
                              "as a dead line");
      HangUp();
      return;
    }
  }
  QueueRaw(replies);
}

namespace {

// Hands the transmit buffer to the kernel, by deadlineMs at the latest (0: no deadline);
// dropped when the line is gone. A flush that comes while another waits for the caller (from
// the door's work in that wait) leaves its bytes queued behind the block on its way, unless the
// door is ending, when the block's rest goes first.
void Flush(uint64_t deadlineMs) {
  LineState& l = line;
  l.inputQuiet = false;  // this runs before every wait: what a poll saw before it is stale
  if (!l.open) return;
  if (l.sending && !platform::exitState.ending) return;
  if (l.flight.empty() && l.tx.empty()) return;
  if (!LineAlive()) {
    l.tx.clear();
    l.flight.clear();
    return;
  }
  l.sending = true;
  for (;;) {
    if (l.flightSent >= l.flight.size()) {
      if (l.tx.empty()) break;
      l.flight.clear();
      l.flight.swap(l.tx);  // tx keeps the room flight had
      l.flightSent = 0;
      TelnetRepliesGone(l.telnetState);  // our refusals are on their way
    }
    const auto* p = reinterpret_cast<const uint8_t*>(l.flight.data()) + l.flightSent;
    if (!WriteAll(p, l.flight.size() - l.flightSent, deadlineMs, &l.flightSent)) {
      // Given up (gone, stalled, too late): what was not taken is dropped.
      l.flight.clear();
      l.flightSent = 0;
      if (!l.open || l.lost) l.tx.clear();
      break;
    }
  }
  l.flight.clear();
  l.flightSent = 0;
  l.sending = false;
}

}  // namespace

// Hands the transmit buffer to the kernel now.
void FlushTransmit() { Flush(0); }

// Bytes the kernel still holds for the other side (0 when it cannot tell).
size_t KernelOutputQueued() {
  LineState& l = line;
  if (l.outKind != FdKind::Socket && l.outKind != FdKind::Serial && l.outKind != FdKind::Pty)
    return 0;
  int queued = 0;  // TIOCOUTQ and SIOCOUTQ are the same request on Linux
  if (ioctl(l.outFd, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return size_t(queued);
}

// Empties our buffer, then waits until the kernel's queue is empty or carrier is gone; both
// together take no longer than the drain limit (30 s), nor past the end's deadline. The door's
// work goes on meanwhile: a sysop's key or the guard may end the door, or set that deadline.
void DrainLine() {
  const uint64_t start = platform::MonotonicMs();
  auto deadline = [&] { return EarlierDeadline(start + kDrainLimitMs, line.endDeadlineMs); };
  Flush(deadline());
  for (;;) {
    if (!LineAlive() || KernelOutputQueued() == 0) return;
    if (platform::MonotonicMs() >= deadline()) return;
    if (!platform::exitState.ending) HookWorkWhileDraining();
    platform::SleepMs(kDrainStepMs);
  }
}

// The flush deadline of queued bytes, or the next look at a serial line's DCD.
int64_t LineDueMs() {
  const LineState& l = line;
  if (!l.open || l.lost) return platform::kNotDue;
  int64_t due = l.inKind == FdKind::Serial ? kDcdCheckMs : platform::kNotDue;
  if (line.drainWatched) {
    if (l.tx.empty() && KernelOutputQueued() == 0)
      line.drainWatched = false;  // drained; the loop that asked is done with it
    else
      due = 0;  // now: which the wait takes as the next tick
  }
  // While a block waits for the caller, room on the line wakes the wait, and what queued
  // behind it goes with it.
  if (!l.tx.empty() && !l.sending) {
    uint64_t now = platform::MonotonicMs();
    uint64_t at = l.oldestQueuedMs + kFlushIntervalMs;
    int64_t flush = at > now ? int64_t(at - now) : 0;
    if (flush < due) due = flush;
  }
  return due;
}

// An empty transmit buffer.
void ResetTransmit() {
  line.tx.clear();
  line.flight.clear();
  line.flightSent = 0;
  line.sending = false;
  line.tx.reserve(kTransmitCapacity + 16);
  line.oldestQueuedMs = platform::MonotonicMs();
}

}  // namespace bixo::door::link
