#pragma once
// The open line, shared by the link's files. One LineState holds everything: the descriptors
// (input and output are one descriptor except on a stdio line), what kind of file they are
// (which decides how carrier and DTR work), the telnet and character-set filters, our transmit
// buffer and the small receive buffer of filtered bytes. Lines the door opened itself (device
// paths, connect:) are parked on release and taken up again by the next open of the same
// setting, so a round trip through the DOS shell neither hangs up a modem nor needs a new
// connection from the BBS.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <termios.h>

#include "door/link/charset.h"
#include "door/link/telnet.h"

namespace bixo::door::link {

// What the descriptor is. Serial: a terminal with modem lines (DCD, DTR); Pty: any terminal
// without them (pseudo-terminal, console).
enum class FdKind { None, Socket, Serial, Pty, Pipe, File };

// How the line was named in BIXO_COM<n>.
enum class LineKind { Invalid, Fd, Stdio, Connect, Path };

struct LineSetting {
  LineKind kind = LineKind::Invalid;
  bool telnet = false;
  int fd = -1;               // fd:N, telnet:N
  std::string host, port;    // connect:host:port
  std::string path;          // a device path
};

constexpr size_t kTransmitCapacity = 8192;  // the FOSSIL's transmit buffer
constexpr size_t kReceiveChunk = 512;       // bytes taken from the kernel at a time
constexpr uint64_t kFlushIntervalMs = 20;   // busy work never holds output back longer
constexpr uint64_t kDrainLimitMs = 30000;   // DrainOutput waits no longer than this
constexpr int64_t kDcdCheckMs = 1000;       // a serial line's carrier is looked at this often
// Option requests a caller may make while reading none of our output before the line counts as
// dead: far more than any client's negotiation, far fewer than a flood's first second.
constexpr uint32_t kMaxHeldRequests = 4096;

struct LineState {
  bool open = false;
  std::string settingText;           // the BIXO_COM<n> value it was opened from
  LineKind lineKind = LineKind::Invalid;
  int inFd = -1, outFd = -1;
  FdKind inKind = FdKind::None, outKind = FdKind::None;
  bool ownFd = false;             // we opened it (path, connect:): parked, not left to the BBS
  bool telnet = false;
  bool utf8 = false;              // BIXO_CHARSET=utf8
  bool lost = false;              // carrier gone for good (EOF, reset, hang-up, write error)
  // The last carrier check's poll of the input found nothing to read, and no wait has come
  // since: the receive check right after it (the same key poll) need not ask the kernel again.
  bool inputQuiet = false;
  // A write gave up on a caller who reads nothing: later writes don't wait again until the
  // kernel takes bytes once more, so a stuck caller costs one stall, not one per block.
  bool stalled = false;
  // Terminal modes as we found them, put back on release.
  bool inTermiosSaved = false, outTermiosSaved = false;
  termios inTermios{}, outTermios{};
  TelnetState telnetState;
  Utf8Decoder utf8In;
  AvatarTracker avatarOut;
  // The last status call found output still on its way: a loop waits for the line to drain,
  // and since no poll says when it has, the wait wakes at each tick meanwhile.
  bool drainWatched = false;
  std::string tx;                 // queued bytes, already escaped and converted
  // The block a flush is handing to the kernel and how much of it has gone. While it waits for
  // the caller the door's work goes on; writes meanwhile queue in tx behind it.
  std::string flight;
  size_t flightSent = 0;
  bool sending = false;
  // Set by LimitDrain (an end was asked for): no drain and no write waits for the caller past
  // this moment (MonotonicMs); 0: none.
  uint64_t endDeadlineMs = 0;
  uint64_t oldestQueuedMs = 0;    // when the first byte now in tx was queued
  uint64_t stallLimitMs = kDrainLimitMs;  // a write that makes no progress this long is dropped
  // Telnet option requests taken from the caller while our output could not go; the kernel
  // taking a byte of ours starts the count again (see QueueReplies).
  uint32_t heldRequests = 0;
  uint8_t rx[kReceiveChunk] = {}; // filtered bytes waiting for RemoteReceive
  size_t rxHead = 0, rxLen = 0;
  // A descriptor kept from an earlier open of the same setting (see above).
  int parkedFd = -1;
  std::string parkedSetting;
};

extern LineState line;

// line_open.cpp
LineSetting ParseLineSetting(std::string_view text);
std::string LineSettingFor(uint16_t port);  // BIXO_COM<port+1>, the drop file's, or the device
bool OpenLine(std::string_view settingText);       // false when the line cannot be used
void CloseLine();                               // modes back, descriptor parked or left
void ForgetParkedLine();                        // closes a parked descriptor (tests, reset)
FdKind KindOfFd(int fd);

// carrier.cpp
bool LineAlive(bool noteQuiet = false);         // cheap non-blocking check, sets line.lost
void MarkLost();
void HangUp();
void RaiseDtr();

// transmit_buffer.cpp
void QueueByte(uint8_t c);                      // converted, escaped, into line.tx
void QueueRaw(std::string_view bytes);          // as they are (telnet replies)
void QueueGlyph(uint8_t c);                     // c's glyph, never a code, escaped, into line.tx
// Telnet replies to requests requests; hangs up on a caller who floods requests unread.
void QueueReplies(std::string_view replies, uint32_t requests);
// Blocks while carrier lasts, until deadlineMs (MonotonicMs, 0: none); false when not all went.
// While the kernel takes nothing, the link's WaitToSend hook runs the door's work and waits for
// room or the next tick. sent (when given) counts the bytes as they go.
bool WriteAll(const uint8_t* p, size_t n, uint64_t deadlineMs = 0, size_t* sent = nullptr);
size_t KernelOutputQueued();
void ResetTransmit();
void DrainLine();                               // flush, then wait for the kernel queue
// When the line next needs the program awake (the wait's due hook): bytes still queued go out
// by their flush deadline; a serial line's DCD, which no poll reports, is looked at every
// kDcdCheckMs; while a loop waits for the output to drain, at every tick. Every other change
// of the line (input, hang-up) wakes the wait by itself.
int64_t LineDueMs();

// fossil.cpp
size_t FillReceive();                           // reads what the kernel has, filters it

}  // namespace bixo::door::link
