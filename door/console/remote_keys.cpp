// The caller's bytes as PC key codes. Control keys of the WordStar diamond and ANSI cursor-key
// sequences become NUL + scan code, as the local keyboard gives them. After ESC the next byte
// may take up to about 100 ms; after ESC [ the last byte is waited for across polls, so the
// session guard and the sysop's keys keep running while a caller's terminal dawdles.
#include <array>

#include <bixo/door/console/key_input.h>
#include "door/link/fossil.h"
#include <bixo/platform/key_codes.h>
#include "platform/wait.h"

namespace bixo::door::console {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kNulChecks = 255;
constexpr int kEscChecks = 10;
constexpr unsigned kEscCheckMs = 10;

// The line, or what a test put in its place.
bool Ready() { return keys.source.CharReady ? keys.source.CharReady() : link::RemoteCharReady(); }
uint8_t Receive() { return keys.source.Receive ? keys.source.Receive() : link::RemoteReceive(); }
void Sleep(unsigned ms) { keys.source.Sleep ? keys.source.Sleep(ms) : platform::SleepMs(ms); }

// Appends a byte to RemoteKeyRing.
void Put(uint8_t b) {
  KeyRing& r = keys.RemoteKeyRing;
  r.buf[r.writeIndex++] = b;
}

// Single bytes that stand for an extended key: the scan code, 0 for "the byte itself".
constexpr std::array<uint8_t, 256> MakeControlKeys() {
  std::array<uint8_t, 256> t{};
  t[0x01] = platform::kScanCtrlLeft;   // ^A
  t[0x03] = platform::kScanPgDn;       // ^C
  t[0x06] = platform::kScanCtrlRight;  // ^F
  t[0x07] = platform::kScanDel;        // ^G
  t[0x12] = platform::kScanPgUp;       // ^R
  t[0x16] = platform::kScanIns;        // ^V
  t[0x7F] = platform::kScanDel;        // DEL
  return t;
}
constexpr std::array<uint8_t, 256> kControlKeys = MakeControlKeys();

// Final bytes of ESC [ x that are cursor keys: the scan code, 0 for "passed on as typed".
constexpr std::array<uint8_t, 256> MakeCursorKeys() {
  std::array<uint8_t, 256> t{};
  t['A'] = platform::kScanUp;
  t['B'] = platform::kScanDown;
  t['C'] = platform::kScanRight;
  t['D'] = platform::kScanLeft;
  t['H'] = platform::kScanHome;
  t['K'] = platform::kScanEnd;
  return t;
}
constexpr std::array<uint8_t, 256> kCursorKeys = MakeCursorKeys();

// NUL from the terminal: an extended key when its code follows at once, else nothing. Every
// NUL in the ring is followed by its code, so the key stream never falls out of step.
void NulKey() {
  for (int i = 0; i < kNulChecks; ++i)
    if (Ready()) {
      Put(0);
      Put(Receive());
      return;
    }
}

// A byte passed on as typed after ESC or ESC [ (a NUL there starts an extended key of its own).
void PutTyped(uint8_t x) {
  if (x == 0) {
    NulKey();
  } else {
    Put(x);
  }
}

// ESC, then x passed on as typed.
void EscThen(uint8_t x) {
  Put(kEsc);
  PutTyped(x);
}

// The byte after ESC [: a cursor key, or the three bytes as typed.
void FinishBracket(uint8_t x) {
  keys.RemoteBracketPending = false;
  if (uint8_t scan = kCursorKeys[x]) {
    Put(0);
    Put(scan);
  } else {
    Put(kEsc);
    Put('[');
    PutTyped(x);
  }
}

// After ESC: waits up to about 100 ms for the next byte.
void AfterEscape() {
  for (int i = 0; i < kEscChecks; ++i) {
    if (Ready()) {
      uint8_t b = Receive();
      if (b != '[') {
        EscThen(b);
        return;
      }
      keys.RemoteBracketPending = true;
      if (Ready()) FinishBracket(Receive());
      return;
    }
    Sleep(kEscCheckMs);
  }
  Put(kEsc);
}

}  // namespace

// One byte or sequence from the line into RemoteKeyRing (at most three bytes are added).
void TakeRemoteKey() {
  // A full ring takes nothing: until it has room the line stays out of the waits, which would
  // otherwise end at once for the bytes still waiting in the kernel.
  const bool full = keys.RemoteKeyRing.Pending() >= kRingLimit;
  link::HoldLineInput(full);
  if (full || !Ready()) return;
  uint8_t b = Receive();
  if (keys.RemoteBracketPending) {
    FinishBracket(b);
    return;
  }
  if (b == 0) {
    NulKey();
    return;
  }
  if (b == kEsc) {
    AfterEscape();
    return;
  }
  if (uint8_t scan = kControlKeys[b]) {
    Put(0);
    Put(scan);
    return;
  }
  Put(b);
}

}  // namespace bixo::door::console
