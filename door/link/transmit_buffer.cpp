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

#include "door/core/library_state.h"
#include "door/link/fossil.h"
#include "door/link/line.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/wait.h"

namespace door::link {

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

void Append(std::string_view bytes) {
  if (line.tx.empty()) line.oldestQueuedMs = platform::MonotonicMs();
  line.tx.append(bytes);
}

}  // namespace

// Writes n bytes, waiting for room while the line lives; false when it died, stalled or the
// deadline passed. After one stall the next writes wait no more until the kernel takes bytes.
bool WriteAll(const uint8_t* p, size_t n, uint64_t deadlineMs) {
  LineState& l = line;
  uint64_t stalledMs = 0;
  while (n > 0) {
    if (!l.open || l.lost) return false;
    ssize_t r = WriteSome(p, n);
    if (r > 0) {
      p += r;
      n -= size_t(r);
      stalledMs = 0;
      l.stalled = false;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      MarkLost();  // EPIPE, ECONNRESET, EIO: the other side is gone
      return false;
    }
    if (l.stalled) return false;  // the caller still reads nothing
    if (deadlineMs != 0 && platform::MonotonicMs() >= deadlineMs) return false;
    pollfd pf{l.outFd, POLLOUT, 0};
    int ready = poll(&pf, 1, kWritePollMs);
    if (ready <= 0) platform::CheckPendingSignals();  // SIGHUP/SIGTERM end even a stuck send
    if (ready < 0 && errno != EINTR) { MarkLost(); return false; }
    if (ready == 1 && (pf.revents & (POLLHUP | POLLERR | POLLNVAL))) { MarkLost(); return false; }
    if (ready == 0) {
      if (!LineAlive()) return false;
      stalledMs += kWritePollMs;
      if (stalledMs >= l.stallLimitMs) {
        l.stalled = true;
        return false;
      }
    }
  }
  return true;
}

// Queues one byte for the caller, converted and escaped as the line needs.
void QueueByte(uint8_t c) {
  LineState& l = line;
  char direct[2];
  std::string converted;
  std::string_view bytes;
  if (l.utf8) {
    std::string glyph;
    Cp437ToLine(l.avatarOut, door::core::Lib.AvatarMode, c, glyph);
    if (l.telnet) for (char g : glyph) TelnetEscape(uint8_t(g), converted);
    else converted = std::move(glyph);
    bytes = converted;
  } else {
    direct[0] = char(c);
    size_t n = 1;
    if (l.telnet && c == telnet::kIac) direct[n++] = char(c);
    bytes = std::string_view(direct, n);
  }
  Append(bytes);
  if (l.tx.size() >= kTransmitCapacity) FlushTransmit();
}

// Queues bytes that must travel as they are (telnet answers).
void QueueRaw(std::string_view bytes) {
  if (!line.open || line.lost || bytes.empty()) return;
  Append(bytes);
  if (line.tx.size() >= kTransmitCapacity) FlushTransmit();
}

namespace {

// Hands the transmit buffer to the kernel, by deadlineMs at the latest (0: no deadline);
// dropped when the line is gone.
void Flush(uint64_t deadlineMs) {
  LineState& l = line;
  l.inputQuiet = false;  // this runs before every wait: what a poll saw before it is stale
  if (!l.open || l.tx.empty()) return;
  if (!LineAlive()) {
    l.tx.clear();
    return;
  }
  std::string out;
  out.swap(l.tx);  // a hook that runs while we wait sees an empty buffer
  WriteAll(reinterpret_cast<const uint8_t*>(out.data()), out.size(), deadlineMs);
  if (l.tx.empty()) {  // keep the buffer's room
    out.clear();
    l.tx.swap(out);
  }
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
// together take no longer than 30 s.
void DrainLine() {
  uint64_t start = platform::MonotonicMs();
  Flush(start + kDrainLimitMs);
  for (uint64_t waited = 0; waited < kDrainLimitMs; waited += kDrainStepMs) {
    if (!LineAlive() || KernelOutputQueued() == 0) return;
    if (platform::MonotonicMs() - start >= kDrainLimitMs) return;
    platform::SleepMs(kDrainStepMs);
  }
}

// An empty transmit buffer.
void ResetTransmit() {
  line.tx.clear();
  line.tx.reserve(kTransmitCapacity + 16);
  line.oldestQueuedMs = platform::MonotonicMs();
}

}  // namespace door::link
