// The caller's bytes as PC key codes. Control keys of the WordStar diamond, DEL, and the escape
// sequences of ANSI, VT220 and xterm terminals become NUL + scan code, as the local keyboard
// gives them. After ESC the next byte may take up to about 100 ms; once ESC [ or ESC O has come,
// the rest of the sequence is waited for across polls, so the session guard and the sysop's
// keys keep running while a caller's terminal dawdles.
//
// Data model: RemoteKeyParser is the translation's state between polls: the phase (outside a
// sequence, an ESC behind an ESC still to be looked at, in a control sequence ESC [, after
// ESC [ [, after ESC O; kSteps is its transition table by byte class), the number collected so far
// and the first of two (xterm's "1;5"), and whether the sequence took a form no key has (a third
// number, a private marker, an intermediate byte). A sequence the tables do not know is
// swallowed whole, up to its final byte; a control byte inside one ends it unfinished, and counts
// as typed. Which key DEL is comes from BIXO_DEL_KEY, read once per session.
#include <array>
#include <string>

#include "door/console/console_hooks.h"
#include "door/console/key_input_internal.h"
#include "door/link/fossil.h"
#include <bixo/platform/files.h>
#include <bixo/platform/key_codes.h>
#include "platform/module_state.h"
#include "platform/wait.h"

namespace bixo::door::console {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBackspace = 0x08;
constexpr int kNulChecks = 255;
constexpr int kEscChecks = 10;
constexpr unsigned kEscCheckMs = 10;
// Bytes one poll takes of a sequence at most; a longer one goes on in the next poll.
constexpr int kSequenceBytesPerPoll = 32;
constexpr int kMaxNumber = 9999;  // a larger number names no key
constexpr uint8_t kScanF11 = 133, kScanF12 = 134;  // the AT keyboard's

// Escape: an ESC came right behind an ESC; its next byte is still to be waited for. The order
// is that of the rows of kSteps.
enum class Phase : uint8_t { Ground, Escape, Csi, CsiLinux, Ss3 };

struct RemoteKeyParser {
  Phase phase = Phase::Ground;
  int number = -1;         // the number being collected, -1 before its first digit
  int first = -1;          // the number before a ";", -1 without one
  bool unusual = false;    // a form no key has: swallowed at its final byte
  bool settingRead = false;
  bool delIsDelete = false;  // BIXO_DEL_KEY=delete: DEL is the Del key, as the PC's table has it
};

RemoteKeyParser remoteKeys;
BIXO_STATE(remoteKeys);

// The line, or what a test put in its place.
bool Ready() { return keys.source.CharReady ? keys.source.CharReady() : link::RemoteCharReady(); }
uint8_t Receive() { return keys.source.Receive ? keys.source.Receive() : link::RemoteReceive(); }
void Sleep(unsigned ms) { keys.source.Sleep ? keys.source.Sleep(ms) : platform::SleepMs(ms); }

// Appends a byte to RemoteKeyRing.
void Put(uint8_t b) {
  KeyRing& r = keys.RemoteKeyRing;
  r.buf[r.writeIndex++] = b;
}

// Appends an extended key: NUL and its scan code.
void PutExtended(uint8_t scan) {
  Put(0);
  Put(scan);
}

// Single bytes that stand for an extended key: the scan code, 0 for "the byte itself". DEL is
// looked at apart (see DelKey).
constexpr std::array<uint8_t, 256> MakeControlKeys() {
  std::array<uint8_t, 256> t{};
  t[0x01] = platform::kScanCtrlLeft;   // ^A
  t[0x03] = platform::kScanPgDn;       // ^C
  t[0x06] = platform::kScanCtrlRight;  // ^F
  t[0x07] = platform::kScanDel;        // ^G
  t[0x12] = platform::kScanPgUp;       // ^R
  t[0x16] = platform::kScanIns;        // ^V
  return t;
}
constexpr std::array<uint8_t, 256> kControlKeys = MakeControlKeys();

// Final bytes of ESC [ x (no number) that are keys: the scan code, 0 for none.
constexpr std::array<uint8_t, 128> MakeCsiFinals() {
  std::array<uint8_t, 128> t{};
  t['A'] = platform::kScanUp;
  t['B'] = platform::kScanDown;
  t['C'] = platform::kScanRight;
  t['D'] = platform::kScanLeft;
  t['H'] = platform::kScanHome;
  t['K'] = platform::kScanEnd;
  t['F'] = platform::kScanEnd;        // xterm
  t['Z'] = platform::kScanShiftTab;   // back tab
  return t;
}
constexpr std::array<uint8_t, 128> kCsiFinals = MakeCsiFinals();

// ESC [ n ~ (VT220 editing and function keys): the scan code by n, 0 for none.
constexpr std::array<uint8_t, 25> MakeTildeKeys() {
  std::array<uint8_t, 25> t{};
  t[1] = platform::kScanHome;
  t[2] = platform::kScanIns;
  t[3] = platform::kScanDel;
  t[4] = platform::kScanEnd;
  t[5] = platform::kScanPgUp;
  t[6] = platform::kScanPgDn;
  t[7] = platform::kScanHome;  // rxvt
  t[8] = platform::kScanEnd;   // rxvt
  for (int n = 11; n <= 15; ++n) t[n] = uint8_t(platform::kScanF1 + n - 11);  // F1..F5
  for (int n = 17; n <= 21; ++n) t[n] = uint8_t(platform::kScanF1 + n - 12);  // F6..F10
  t[23] = kScanF11;
  t[24] = kScanF12;
  return t;
}
constexpr std::array<uint8_t, 25> kTildeKeys = MakeTildeKeys();

// ESC O x (application cursor keys, VT100 PF1-PF4, the keypad in application mode): an extended
// key's scan code, or in chars a character the key types; 0 for none.
constexpr std::array<uint8_t, 128> MakeSs3Keys() {
  std::array<uint8_t, 128> t{};
  t['A'] = platform::kScanUp;
  t['B'] = platform::kScanDown;
  t['C'] = platform::kScanRight;
  t['D'] = platform::kScanLeft;
  t['H'] = platform::kScanHome;
  t['F'] = platform::kScanEnd;
  for (int i = 0; i < 4; ++i) t['P' + i] = uint8_t(platform::kScanF1 + i);
  return t;
}
constexpr std::array<uint8_t, 128> kSs3Keys = MakeSs3Keys();
constexpr std::array<uint8_t, 128> MakeSs3Chars() {
  std::array<uint8_t, 128> t{};
  t['M'] = '\r';
  for (int i = 0; i < 10; ++i) t['p' + i] = uint8_t('0' + i);
  t['j'] = '*';
  t['k'] = '+';
  t['l'] = ',';
  t['m'] = '-';
  t['n'] = '.';
  t['o'] = '/';
  t['X'] = '=';
  return t;
}
constexpr std::array<uint8_t, 128> kSs3Chars = MakeSs3Chars();

// ESC [ [ x: the Linux console's F1..F5.
constexpr uint8_t LinuxKey(uint8_t x) { return x >= 'A' && x <= 'E' ? uint8_t(platform::kScanF1 + x - 'A') : 0; }

// Reads BIXO_DEL_KEY once: "delete" keeps the PC table's DEL as Del; anything else makes it
// Backspace, which is what today's terminals send for that key.
void ReadSetting() {
  if (remoteKeys.settingRead) return;
  remoteKeys.settingRead = true;
  std::string v = platform::GetEnv("BIXO_DEL_KEY");
  for (char& c : v) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  remoteKeys.delIsDelete = v == "delete" || v == "del";
  if (!v.empty() && !remoteKeys.delIsDelete && v != "backspace" && v != "bs")
    HookWriteLog("BIXO_DEL_KEY=" + platform::GetEnv("BIXO_DEL_KEY") +
                 " is neither backspace nor delete: DEL is Backspace");
}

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

// A byte passed on as typed after ESC (a NUL there starts an extended key of its own).
void PutTyped(uint8_t x) {
  if (x == 0) NulKey();
  else Put(x);
}

// ESC [ or ESC O came: nothing collected yet.
void StartSequence(Phase phase) {
  remoteKeys.phase = phase;
  remoteKeys.number = remoteKeys.first = -1;
  remoteKeys.unusual = false;
}

// The key a complete ESC [ ... final names, if any; the sequence is over either way.
void FinishCsi(uint8_t final) {
  if (remoteKeys.unusual) return;
  const int n = remoteKeys.number, first = remoteKeys.first;
  if (final == '~') {
    if (first < 0 && n >= 0 && n < int(kTildeKeys.size()) && kTildeKeys[n]) PutExtended(kTildeKeys[n]);
    return;
  }
  if (final >= kCsiFinals.size() || !kCsiFinals[final]) return;
  if (first < 0 && n < 0) {
    PutExtended(kCsiFinals[final]);
  } else if (first == 1 && n == 2) {  // xterm's Shift: the PC's shifted cursor keys are plain
    PutExtended(kCsiFinals[final]);
  } else if (first == 1 && n == 5 && (final == 'C' || final == 'D')) {  // Ctrl-Right, Ctrl-Left
    PutExtended(final == 'C' ? platform::kScanCtrlRight : platform::kScanCtrlLeft);
  }
}

// What a byte is to a sequence.
enum ByteClass : uint8_t { cDigit, cSemicolon, cParam, cIntermediate, cBracket, cFinal, cBreak,
                           kClassCount };

// The class of b.
constexpr ByteClass ClassOf(uint8_t b) {
  if (b >= '0' && b <= '9') return cDigit;
  if (b == ';') return cSemicolon;
  if (b >= 0x3A && b <= 0x3F) return cParam;       // ":", private markers
  if (b >= 0x20 && b <= 0x2F) return cIntermediate;
  if (b == '[') return cBracket;
  if (b >= 0x40 && b <= 0x7E) return cFinal;
  return cBreak;  // a control byte, ESC, DEL or a byte above 7Fh: no part of a sequence
}

enum Action : uint8_t { aGround, aDigit, aSemicolon, aUnusual, aBracket, aFinishCsi,
                        aFinishLinux, aFinishSs3, aIgnore, aBreak };

struct Transition {
  Action action;
  Phase next;
};

constexpr size_t kPhaseCount = 5;
// Rows: phase (Ground, Escape, Csi, CsiLinux, Ss3); columns: the byte classes above.
constexpr Transition kSteps[kPhaseCount][kClassCount] = {
    // Ground and Escape: every byte is a key of its own (or starts an escape).
    {{aGround, Phase::Ground}, {aGround, Phase::Ground}, {aGround, Phase::Ground},
     {aGround, Phase::Ground}, {aGround, Phase::Ground}, {aGround, Phase::Ground},
     {aGround, Phase::Ground}},
    {{aGround, Phase::Ground}, {aGround, Phase::Ground}, {aGround, Phase::Ground},
     {aGround, Phase::Ground}, {aGround, Phase::Ground}, {aGround, Phase::Ground},
     {aGround, Phase::Ground}},
    // Csi: numbers and ";" are collected, other parameter and intermediate bytes make the form
    // unusual, a final byte ends it, "[" right after ESC [ is the Linux console's form.
    {{aDigit, Phase::Csi}, {aSemicolon, Phase::Csi}, {aUnusual, Phase::Csi},
     {aUnusual, Phase::Csi}, {aBracket, Phase::Ground}, {aFinishCsi, Phase::Ground},
     {aBreak, Phase::Ground}},
    // CsiLinux: any printable byte ends it.
    {{aFinishLinux, Phase::Ground}, {aFinishLinux, Phase::Ground}, {aFinishLinux, Phase::Ground},
     {aFinishLinux, Phase::Ground}, {aFinishLinux, Phase::Ground}, {aFinishLinux, Phase::Ground},
     {aBreak, Phase::Ground}},
    // Ss3: digits are an old xterm's modifier before the final byte; any other printable ends it.
    {{aIgnore, Phase::Ss3}, {aFinishSs3, Phase::Ground}, {aFinishSs3, Phase::Ground},
     {aFinishSs3, Phase::Ground}, {aFinishSs3, Phase::Ground}, {aFinishSs3, Phase::Ground},
     {aBreak, Phase::Ground}},
};

void Ground(uint8_t b);

// A digit of the number being collected; a number past kMaxNumber names no key.
void Digit(uint8_t b) {
  RemoteKeyParser& k = remoteKeys;
  k.number = k.number < 0 ? b - '0' : k.number * 10 + (b - '0');
  if (k.number > kMaxNumber) {
    k.unusual = true;
    k.number = kMaxNumber;
  }
}

// ";": the number so far becomes the first (an empty one is 1); a third number is unusual.
void Semicolon() {
  RemoteKeyParser& k = remoteKeys;
  if (k.first >= 0) k.unusual = true;
  k.first = k.number < 0 ? 1 : k.number;
  k.number = -1;
}

// The byte after ESC O: a key, a keypad character, or nothing.
void FinishSs3(uint8_t b) {
  if (uint8_t scan = kSs3Keys[b]) PutExtended(scan);
  else if (uint8_t c = kSs3Chars[b]) Put(c);
}

// After ESC: waits up to about 100 ms for the next byte; "[" and "O" open a sequence.
void AfterEscape() {
  for (int i = 0; i < kEscChecks; ++i) {
    if (Ready()) {
      uint8_t b = Receive();
      if (b == '[') {
        StartSequence(Phase::Csi);
      } else if (b == 'O') {
        StartSequence(Phase::Ss3);
      } else if (b == kEsc) {
        Put(kEsc);  // the first was a key of its own; the second may open a sequence
        remoteKeys.phase = Phase::Escape;
      } else {
        Put(kEsc);  // ESC and a byte the door passes on as typed
        PutTyped(b);
      }
      return;
    }
    Sleep(kEscCheckMs);
  }
  Put(kEsc);
}

// A byte outside any sequence.
void Ground(uint8_t b) {
  if (b == 0) {
    NulKey();
  } else if (b == kEsc) {
    AfterEscape();
  } else if (b == 0x7F) {
    if (remoteKeys.delIsDelete) PutExtended(platform::kScanDel);
    else Put(kBackspace);
  } else if (uint8_t scan = kControlKeys[b]) {
    PutExtended(scan);
  } else {
    Put(b);
  }
}

// One byte through the transition table.
void TakeByte(uint8_t b) {
  const Transition& step = kSteps[size_t(remoteKeys.phase)][ClassOf(b)];
  remoteKeys.phase = step.next;
  switch (step.action) {
    case aGround: Ground(b); break;
    case aDigit: Digit(b); break;
    case aSemicolon: Semicolon(); break;
    case aUnusual: remoteKeys.unusual = true; break;
    case aBracket:
      if (remoteKeys.number < 0 && remoteKeys.first < 0 && !remoteKeys.unusual)
        remoteKeys.phase = Phase::CsiLinux;
      else
        FinishCsi(b);
      break;
    case aFinishCsi: FinishCsi(b); break;
    case aFinishLinux:
      if (uint8_t scan = LinuxKey(b)) PutExtended(scan);
      break;
    case aFinishSs3: FinishSs3(b); break;
    case aIgnore: break;
    case aBreak: Ground(b); break;  // broken off: what came of it is dropped, the byte is typed
  }
}

}  // namespace

// One byte or escape sequence from the line into RemoteKeyRing (at most four bytes are added).
// A sequence that is not complete yet goes on in the next poll.
void TakeRemoteKey() {
  // A full ring takes nothing: until it has room the line stays out of the waits, which would
  // otherwise end at once for the bytes still waiting in the kernel.
  const bool full = keys.RemoteKeyRing.Pending() >= kRingLimit;
  link::HoldLineInput(full);
  if (full) return;
  const uint8_t before = keys.RemoteKeyRing.writeIndex;
  if (remoteKeys.phase == Phase::Escape) {  // the second of ESC ESC: its wait comes now
    remoteKeys.phase = Phase::Ground;
    AfterEscape();
  } else {
    if (!Ready()) return;
    ReadSetting();
    TakeByte(Receive());
  }
  // The rest of a sequence that is already on the line comes in the same poll.
  for (int n = 0; n < kSequenceBytesPerPoll && remoteKeys.phase != Phase::Ground &&
                  keys.RemoteKeyRing.writeIndex == before && Ready();
       ++n)
    TakeByte(Receive());
}

}  // namespace bixo::door::console
