// The FOSSIL operations over the open line. FossilPort is the only state the callers see; the
// line itself (line.h) is opened by FossilInit from BIXO_COM<FossilPort+1>. Every operation is
// harmless and answers false/0 while no port is set or no line is open. Received bytes pass
// the telnet filter and the character-set filter into a small buffer that RemoteCharReady
// and RemoteReceive read.
#include "door/link/fossil.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/link/line.h"
#include "door/link/link_hooks.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/wait.h"
#include "platform/module_state.h"

namespace bixo::door::link {

FossilState fossil;
BIXO_STATE(fossil);

namespace {

const LinkHooks* linkHooks = nullptr;
BIXO_STATE(linkHooks);

constexpr uint16_t kStatusRoomInBuffer = 0x2000;  // FOSSIL: THRE, room in the transmit buffer
constexpr uint16_t kStatusAlwaysSet = 0x0008;     // FOSSIL: AL bit 3 is always set
constexpr int kReceivePollMs = 100;
constexpr int kReadsPerFill = 4;

bool PortUsable() { return fossil.FossilPort != 255 && line.open; }

bool RxWaiting() { return line.rxHead < line.rxLen; }

// Reads what the kernel has without blocking; -1 with errno, 0 at end of file.
ssize_t ReadSome(uint8_t* p, size_t n) {
  LineState& l = line;
  if (l.inKind == FdKind::Socket) return recv(l.inFd, p, n, MSG_DONTWAIT);
  pollfd pf{l.inFd, POLLIN, 0};
  int ready = poll(&pf, 1, 0);
  if (ready < 0) return -1;
  if (ready == 0) { errno = EAGAIN; return -1; }
  return read(l.inFd, p, n);
}

}  // namespace

// Takes what the kernel has into the receive buffer, through the telnet and charset filters.
// A read that was all telnet talk is followed by another (a few at most), so a key behind a
// burst of negotiation is found by the same poll.
size_t FillReceive() {
  LineState& l = line;
  if (!l.open) return 0;
  if (l.rxHead == l.rxLen) l.rxHead = l.rxLen = 0;
  if (l.inputQuiet && l.rxHead == l.rxLen) {
    l.inputQuiet = false;  // the carrier check of this key poll just found nothing to read
    return 0;
  }
  for (int reads = 0; reads < kReadsPerFill; ++reads) {
    if (l.rxLen == kReceiveChunk || l.lost || l.rxHead < l.rxLen) break;
    uint8_t raw[kReceiveChunk];
    size_t want = kReceiveChunk - l.rxLen;
    ssize_t r = ReadSome(raw, want);
    if (r == 0) {
      MarkLost();  // end of file: the caller is gone
      break;
    }
    if (r < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) MarkLost();
      break;
    }
    std::string replies;
    // Nothing of ours waits: no refusal is queued either (a purge or a hang-up took them).
    if (l.telnet && l.tx.empty()) TelnetRepliesGone(l.telnetState);
    const uint32_t requestsBefore = l.telnetState.requests;
    for (ssize_t i = 0; i < r; ++i) {
      int b = raw[i];
      if (l.telnet) b = TelnetReceive(l.telnetState, uint8_t(b), replies);
      if (b >= 0 && l.utf8) b = Utf8ToCp437(l.utf8In, uint8_t(b));
      if (b >= 0) l.rx[l.rxLen++] = uint8_t(b);
    }
    if (l.telnet) QueueReplies(replies, l.telnetState.requests - requestsBefore);
    if (size_t(r) < want) break;  // the kernel had no more
  }
  return l.rxLen - l.rxHead;
}

// The upper layers' hooks; not part of the link's state, so ResetLink keeps them.
void SetLinkHooks(const LinkHooks* hooks) {
  linkHooks = hooks;
}

// Runs the WaitToSend hook; false when there is none.
bool HookWaitToSend(int fd) {
  if (!linkHooks || !linkHooks->WaitToSend) return false;
  linkHooks->WaitToSend(fd);
  return true;
}

// Runs the WorkWhileDraining hook, if there is one.
void HookWorkWhileDraining() {
  if (linkHooks && linkHooks->WorkWhileDraining) linkHooks->WorkWhileDraining();
}

// Runs the ReportHangUpCause hook, if there is one.
void HookReportHangUpCause(std::string_view why) {
  if (linkHooks && linkHooks->ReportHangUpCause) linkHooks->ReportHangUpCause(why);
}

// Chooses the port that the next FossilInit opens.
void SetComPort(uint16_t port) { fossil.FossilPort = port; }

// Opens the line of FossilPort; ends the program with the driver's message when it won't open.
void FossilInit() {
  if (fossil.FossilPort == 255) return;
  std::string setting = LineSettingFor(fossil.FossilPort);
  if (line.open && line.settingText == setting) return;
  CloseLine();
  if (OpenLine(setting)) return;
  if (linkHooks && linkHooks->ReportDriverFailure)
    linkHooks->ReportDriverFailure("Unable to initialize fossil driver!!");
  platform::Halt(0);
}

// Releases the line: what is queued goes out first, then the line's modes are put back.
void FossilDeinit() {
  if (fossil.FossilPort == 255 || !line.open) return;
  FlushTransmit();
  CloseLine();
}

// The FOSSIL status word: data ready, carrier, room in and emptiness of the transmit buffer.
uint16_t FossilStatus() {
  if (!PortUsable()) return 0;
  uint16_t status = kStatusAlwaysSet;
  if (RxWaiting() || FillReceive() > 0) status |= kStatusDataReady;
  if (LineAlive()) status |= kStatusCarrier;
  if (line.tx.size() < kTransmitCapacity) status |= kStatusRoomInBuffer;
  if (line.tx.empty() && KernelOutputQueued() == 0) status |= kStatusTxEmpty;
  // No poll reports the kernel's queue running empty: the one who asked looks again each tick.
  line.drainWatched = !(status & kStatusTxEmpty);
  return status;
}

namespace {

// One character to the hook and into the transmit buffer, unless muted, local or without carrier.
void QueueForCaller(uint8_t c) {
  if (door::core::Lib.RemoteMuted) return;
  ++fossil.CharsSent;
  if (fossil.SendCharHook) fossil.SendCharHook(c);
  if (!PortUsable() || line.lost || door::core::Lib.LocalMode) return;
  QueueByte(c);
}

// Sends what waits once its oldest byte has waited the flush interval.
void FlushWhenDue() {
  if (!line.tx.empty() && platform::MonotonicMs() - line.oldestQueuedMs >= kFlushIntervalMs)
    FlushTransmit();
}

}  // namespace

// Queues one character for the caller, unless muted, local or without carrier.
void RemoteSendChar(uint8_t c) {
  QueueForCaller(c);
  FlushWhenDue();
}

// Each character of s, in order, as RemoteSendChar does; the flush deadline is looked at once
// for the whole text, which takes microseconds to queue.
void RemoteSend(std::string_view s) {
  for (char c : s) QueueForCaller(uint8_t(c));
  FlushWhenDue();
}

// Each character of s queued; the deadline is not looked at.
void RemoteQueue(std::string_view s) {
  for (char c : s) QueueForCaller(uint8_t(c));
}

// Sends what waits once its oldest byte has waited the flush interval.
void RemoteFlushWhenDue() { FlushWhenDue(); }

// One glyph, counted and hooked as a character, queued around the AVATAR tracking.
void RemoteSendGlyph(uint8_t c) {
  if (door::core::Lib.RemoteMuted) return;
  ++fossil.CharsSent;
  if (fossil.SendCharHook) fossil.SendCharHook(Cp437GlyphStandIn(c));
  if (PortUsable() && !line.lost && !door::core::Lib.LocalMode) QueueGlyph(c);
  FlushWhenDue();
}

// The next character from the caller; waits for one (0 when muted or the line is gone).
uint8_t RemoteReceive() {
  if (door::core::Lib.RemoteMuted || !PortUsable()) return 0;
  LineState& l = line;
  while (!RxWaiting() && FillReceive() == 0) {
    if (!LineAlive()) return 0;
    FlushTransmit();  // whatever asks for this key must be visible first
    pollfd pf{l.inFd, POLLIN, 0};
    poll(&pf, 1, kReceivePollMs);
    platform::CheckPendingSignals();  // SIGHUP/SIGTERM end even a wait for a key
  }
  return l.rx[l.rxHead++];
}

// Whether a character from the caller waits.
bool RemoteCharReady() {
  if (door::core::Lib.RemoteMuted || !PortUsable()) return false;
  return RxWaiting() || FillReceive() > 0;
}

// Whether the caller is still there (its poll also tells the next receive check of this key
// poll whether there is anything to read).
bool CarrierPresent() { return PortUsable() && LineAlive(true); }

// Sends everything queued and waits until it has left, carrier is gone, or 30 s passed.
void DrainOutput() {
  if (PortUsable()) DrainLine();
}

// From now on every wait for the caller ends ms from now at the latest.
void LimitDrain(uint64_t ms) {
  const uint64_t at = platform::MonotonicMs() + ms;
  if (line.endDeadlineMs == 0 || at < line.endDeadlineMs) line.endDeadlineMs = at;
}

// Throws queued output away; with MODEM.RA's send-break option a break follows.
void PurgeOutput() {
  if (!PortUsable()) return;
  LineState& l = line;
  l.tx.clear();
  if (!l.sending) l.flight.clear();
  l.avatarOut = AvatarTracker{};
  bool tty = l.outKind == FdKind::Serial || l.outKind == FdKind::Pty;
  if (tty) tcflush(l.outFd, TCOFLUSH);
  if (!door::core::ModemConfig().SendBreakOnPurge()) return;
  if (tty) ioctl(l.outFd, TIOCSBRK);
  else if (l.telnet && !l.lost) {
    const uint8_t brk[] = {telnet::kIac, telnet::kBrk};
    WriteAll(brk, sizeof brk);
  }
  platform::SleepMs(250);
  if (tty) ioctl(l.outFd, TIOCCBRK);
  platform::SleepMs(250);
}

// Raises DTR, or lowers it, which hangs up.
void SetDTR(bool on) {
  if (!PortUsable()) return;
  if (on) RaiseDtr();
  else HangUp();
}

// The line's descriptor for waiting on it.
int LineFd() { return line.open ? line.inFd : -1; }

// Out of the waits, or back in them; nothing while no line is open.
void HoldLineInput(bool hold) {
  if (!line.open) return;
  if (hold) platform::UnwatchFd(line.inFd);
  else platform::WatchFd(line.inFd);
}

// Whether the line is (or, not yet open, will be) standard input and output.
bool LineUsesStdio() {
  if (line.open) return line.lineKind == LineKind::Stdio;
  if (fossil.FossilPort != 255)
    return ParseLineSetting(LineSettingFor(fossil.FossilPort)).kind == LineKind::Stdio;
  for (uint16_t port = 0; port < 9; ++port)
    if (ParseLineSetting(LineSettingFor(port)).kind == LineKind::Stdio) return true;
  return false;
}

// No port, nothing queued, no line open; modes of a terminal line put back.
// Bytes go to the line itself, not to a hook.
void StartLink() { fossil.SendCharHook = nullptr; }

void ResetLink() {
  if (line.open) {
    line.tx.clear();
    CloseLine();
  }
  ForgetParkedLine();
  line = LineState{};
  fossil = FossilState{};
}

}  // namespace bixo::door::link
