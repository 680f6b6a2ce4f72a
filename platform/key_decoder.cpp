// Terminal bytes to BIOS key codes. The decoder holds the bytes not yet turned into keys; each
// call of Next looks at the front: a plain byte or a UTF-8 character is one key, an escape
// sequence is first cut out by its form (CSI: ESC [ params final; SS3: ESC O x; the Linux
// console's ESC [ [ x; Alt: ESC x) and then looked up in the tables below. Sequences that are
// not in the tables are dropped whole. A sequence that is not complete yet stays pending.
#include <cstddef>
#include <string>

#include <bixo/platform/cp437.h>
#include <bixo/platform/key_codes.h>
#include "platform/keyboard.h"

namespace bixo::platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

enum KeyId { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
             kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kKeyCount };

// PC scan codes of each key: plain, with Shift, with Ctrl, with Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};
constexpr ScanCodes kScan[kKeyCount] = {
    {72, 72, 141, 152},   {80, 80, 145, 160},   {75, 75, 115, 155},   {77, 77, 116, 157},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
};

// Modifier bits as xterm numbers them (parameter - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

struct FinalKey {
  char final;
  KeyId key;
  int mods;  // modifiers the form itself means (rxvt's lower-case arrows)
};

// ESC [ <final>, also ESC [ 1 ; <mod> <final> (xterm, tmux, screen).
constexpr FinalKey kCsiFinal[] = {
    {'A', kUp, 0},   {'B', kDown, 0}, {'C', kRight, 0}, {'D', kLeft, 0},
    {'H', kHome, 0}, {'F', kEnd, 0},  {'P', kF1, 0},    {'Q', kF2, 0},
    {'R', kF3, 0},   {'S', kF4, 0},
    {'a', kUp, kShift}, {'b', kDown, kShift}, {'c', kRight, kShift}, {'d', kLeft, kShift},
};

// ESC O <final> (application cursor keys, VT100 F1-F4; rxvt's Ctrl arrows).
constexpr FinalKey kSs3Final[] = {
    {'A', kUp, 0},   {'B', kDown, 0}, {'C', kRight, 0}, {'D', kLeft, 0},
    {'H', kHome, 0}, {'F', kEnd, 0},  {'P', kF1, 0},    {'Q', kF2, 0},
    {'R', kF3, 0},   {'S', kF4, 0},
    {'a', kUp, kCtrl}, {'b', kDown, kCtrl}, {'c', kRight, kCtrl}, {'d', kLeft, kCtrl},
};

// ESC [ [ <final>: the Linux console's F1-F5.
constexpr FinalKey kLinuxFinal[] = {
    {'A', kF1, 0}, {'B', kF2, 0}, {'C', kF3, 0}, {'D', kF4, 0}, {'E', kF5, 0},
};

// ESC [ <n> ~ (and rxvt's $ ^ @ endings for Shift, Ctrl, Ctrl-Shift).
struct NumberKey {
  int number;
  KeyId key;
};
constexpr NumberKey kCsiNumber[] = {
    {1, kHome}, {2, kIns},  {3, kDel},  {4, kEnd},  {5, kPgUp}, {6, kPgDn}, {7, kHome}, {8, kEnd},
    {11, kF1},  {12, kF2},  {13, kF3},  {14, kF4},  {15, kF5},  {17, kF6},  {18, kF7},  {19, kF8},
    {20, kF9},  {21, kF10}, {23, kF11}, {24, kF12},
};

// PC Alt scan codes of the letters a..z and the digits 1..9, 0.
constexpr uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t kAltDigit[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

constexpr size_t kMaxSequence = 32;  // a longer CSI is garbage: dropped whole

enum class Match { Key, Drop, Incomplete };

// The extended key for a key id with xterm modifier bits.
BiosKey Extended(KeyId id, int mods) {
  const ScanCodes& s = kScan[id];
  uint8_t scan = (mods & kCtrl) ? s.ctrl : (mods & kAlt) ? s.alt : (mods & kShift) ? s.shift : s.plain;
  return BiosKey{0, scan};
}

// Looks a final byte up in one of the final-byte tables.
template <size_t N>
bool FindFinal(const FinalKey (&table)[N], char c, KeyId& id, int& mods) {
  for (const FinalKey& f : table)
    if (f.final == c) {
      id = f.key;
      mods = f.mods;
      return true;
    }
  return false;
}

// Splits CSI parameters "n;m" into numbers; false when anything but digits and ';' is there.
bool ParseParams(std::string_view s, int out[2], int& count) {
  count = 0;
  out[0] = out[1] = 0;
  if (s.empty()) return true;
  count = 1;
  for (char c : s) {
    if (c == ';') {
      if (++count > 2) return false;
    } else if (c >= '0' && c <= '9') {
      int& v = out[count - 1];
      if (v > 1000) return false;
      v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// A CSI sequence ESC [ ... at the front of p.
Match MatchCsi(std::string_view p, size_t& len, BiosKey& key) {
  if (p.size() < 3) return Match::Incomplete;
  if (p[2] == '[') {  // Linux console F1-F5
    if (p.size() < 4) return Match::Incomplete;
    KeyId id;
    int mods;
    if (static_cast<uint8_t>(p[3]) == kEsc || static_cast<uint8_t>(p[3]) < 0x20) {
      len = 3;
      return Match::Drop;
    }
    len = 4;
    if (!FindFinal(kLinuxFinal, p[3], id, mods)) return Match::Drop;
    key = Extended(id, mods);
    return Match::Key;
  }
  size_t i = 2;
  while (i < p.size()) {
    uint8_t c = static_cast<uint8_t>(p[i]);
    if (c >= 0x40 && c <= 0x7E) break;      // final byte
    if (c < 0x20 || c == 0x7F || c >= 0x80) {  // broken off: drop up to it
      len = i;
      return Match::Drop;
    }
    ++i;
  }
  if (i >= p.size()) {
    if (i <= kMaxSequence) return Match::Incomplete;
    len = i;  // garbage that never ends: do not hold it
    return Match::Drop;
  }
  len = i + 1;
  if (i > kMaxSequence) return Match::Drop;
  char final = p[i];
  int params[2];
  int count;
  if (!ParseParams(p.substr(2, i - 2), params, count)) return Match::Drop;
  int mods = count == 2 && params[1] >= 1 ? params[1] - 1 : 0;
  KeyId id;
  int formMods;
  if (final == 'Z' && count == 0) {
    key = BiosKey{0, kScanShiftTab};
    return Match::Key;
  }
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (count == 0) return Match::Drop;
    if (final == '$') mods |= kShift;
    if (final == '^') mods |= kCtrl;
    if (final == '@') mods |= kCtrl | kShift;
    for (const NumberKey& n : kCsiNumber)
      if (n.number == params[0]) {
        key = Extended(n.key, mods);
        return Match::Key;
      }
    return Match::Drop;
  }
  if (count == 1 || (count == 2 && params[0] != 1)) return Match::Drop;
  if (!FindFinal(kCsiFinal, final, id, formMods)) return Match::Drop;
  key = Extended(id, mods | formMods);
  return Match::Key;
}

// An escape sequence at the front of p (p[0] is ESC).
Match MatchEscape(std::string_view p, size_t& len, BiosKey& key) {
  if (p.size() < 2) return Match::Incomplete;
  uint8_t c = static_cast<uint8_t>(p[1]);
  if (c == '[') return MatchCsi(p, len, key);
  if (c == 'O') {
    if (p.size() < 3) return Match::Incomplete;
    KeyId id;
    int mods;
    uint8_t x = static_cast<uint8_t>(p[2]);
    if (x == kEsc || x < 0x20) {  // ESC O then something else: it was Alt-O
      len = 2;
      key = BiosKey{0, kAltLetter['o' - 'a']};
      return Match::Key;
    }
    len = 3;
    if (x == 'M') {  // keypad Enter
      key = BiosKey{'\r', 0};
      return Match::Key;
    }
    if (!FindFinal(kSs3Final, static_cast<char>(x), id, mods)) return Match::Drop;
    key = Extended(id, mods);
    return Match::Key;
  }
  if (c == kEsc || c < 0x20 || c == 0x7F) {  // ESC before ESC or a control: a key of its own
    len = 1;
    key = BiosKey{kEsc, 0};
    return Match::Key;
  }
  len = 2;
  if (c >= 'a' && c <= 'z') {
    key = BiosKey{0, kAltLetter[c - 'a']};
    return Match::Key;
  }
  if (c >= 'A' && c <= 'Z') {
    key = BiosKey{0, kAltLetter[c - 'A']};
    return Match::Key;
  }
  if (c >= '0' && c <= '9') {
    key = BiosKey{0, kAltDigit[c - '0']};
    return Match::Key;
  }
  return Match::Drop;  // Alt with a key the PC has no code for
}

// Length of the UTF-8 character that starts with b; 0 for a byte that cannot start one.
size_t Utf8Length(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// A UTF-8 character at the front of p, as its CP437 byte; Drop when it has none.
Match MatchUtf8(std::string_view p, size_t& len, BiosKey& key) {
  size_t n = Utf8Length(static_cast<uint8_t>(p[0]));
  if (n == 0) {
    len = 1;
    return Match::Drop;
  }
  char32_t cp = static_cast<uint8_t>(p[0]) & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if (i >= p.size()) return Match::Incomplete;
    uint8_t c = static_cast<uint8_t>(p[i]);
    if ((c & 0xC0) != 0x80) {  // broken character: drop what came before this byte
      len = i;
      return Match::Drop;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  len = n;
  int b = UnicodeToCp437(cp);
  if (b < 0x80) return Match::Drop;  // only the upper half stands for typed characters
  key = BiosKey{static_cast<uint8_t>(b), 0};
  return Match::Key;
}

// One step at the front of p.
Match MatchFront(std::string_view p, size_t& len, BiosKey& key) {
  uint8_t b = static_cast<uint8_t>(p[0]);
  if (b == kEsc) return MatchEscape(p, len, key);
  if (b >= 0x80) return MatchUtf8(p, len, key);
  len = 1;
  if (b == 0x7F)
    key = BiosKey{8, 0};  // the PC's Backspace
  else if (b == 0)
    key = BiosKey{0, 3};  // Ctrl-@
  else
    key = BiosKey{b, 0};
  return Match::Key;
}

}  // namespace

// Appends what the terminal sent.
void KeyDecoder::Feed(std::string_view bytes) { pending.append(bytes); }

// The next complete key; false when what is left is incomplete or nothing.
bool KeyDecoder::Next(BiosKey& key) {
  if (!ready.empty()) {
    key = ready.front();
    ready.pop_front();
    return true;
  }
  while (!pending.empty()) {
    size_t len = 0;
    Match m = MatchFront(pending, len, key);
    if (m == Match::Incomplete) return false;
    pending.erase(0, len);
    if (m == Match::Key) return true;
  }
  return false;
}

// No more bytes came: the complete keys, then what was held, become keys. A lone ESC is ESC,
// ESC O is Alt-O; other unfinished sequences and characters are dropped.
void KeyDecoder::FlushPending() {
  BiosKey k;
  std::deque<BiosKey> keys;
  while (Next(k)) keys.push_back(k);
  if (pending == "\x1b")
    keys.push_back(BiosKey{kEsc, 0});
  else if (pending == "\x1bO")
    keys.push_back(BiosKey{0, kAltLetter['o' - 'a']});
  pending.clear();
  ready = std::move(keys);
}

}  // namespace bixo::platform
