// The door library's text helpers. Every text is a LenString: a std::string of at most 255
// code page 437 bytes. Inputs may be longer (string_view); results are always cut to 255, as a
// length-prefixed string of capacity 255 would be. No helper touches anything outside its
// arguments: no screen, no clock.
#include <bixo/util/text_helpers.h>

#include <algorithm>
#include <cstdio>


namespace bixo::util {

namespace {

uint8_t Byte(char c) { return static_cast<uint8_t>(c); }

// Clamps a width or count to what a LenString can hold.
size_t ClampWidth(int width) {
  if (width <= 0) return 0;
  return std::min<size_t>(static_cast<size_t>(width), kLenStringMax);
}

// Two decimal digits, "0"-filled on the left.
LenString TwoDigits(int v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", ((v % 100) + 100) % 100);
  return buf;
}

// The value of a hexadecimal digit (upper or lower case), or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Cuts s to cap characters (at most a LenString's capacity).
LenString Cap(std::string_view s, size_t cap) {
  cap = std::min(cap, kLenStringMax);
  return LenString(s.substr(0, std::min(s.size(), cap)));
}

// The decimal digits of n without sign; 0 and negative numbers give "0".
LenString NumStr(int32_t n) {
  if (n <= 0) return "0";
  LenString digits;
  while (n > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
    n /= 10;
  }
  return digits;
}

// count copies of c (a negative count gives the empty text).
LenString RepeatChar(char c, int count) { return LenString(ClampWidth(count), c); }

// s with fill characters in front up to width; a longer s is left as it is.
LenString PadLeft(std::string_view s, int width, char fill) {
  LenString r = Cap(s);
  size_t w = ClampWidth(width);
  if (r.size() < w) r.insert(r.begin(), w - r.size(), fill);
  return r;
}

// PadLeft with spaces.
LenString PadLeftSpaces(std::string_view s, int width) { return PadLeft(s, width, ' '); }

// s with fill characters appended up to width; a longer s is left as it is.
LenString PadRight(std::string_view s, int width, char fill) {
  LenString r = Cap(s);
  size_t w = ClampWidth(width);
  if (r.size() < w) r.append(w - r.size(), fill);
  return r;
}

// PadRight with spaces.
LenString PadRightSpaces(std::string_view s, int width) { return PadRight(s, width, ' '); }

// A date as MM-DD-YY from its parts.
LenString FormatDate(int year, int month, int day) {
  return TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(year % 100);
}

// A time of day as HH:MM, with ":SS" and/or ".hh" when asked for.
LenString FormatTime(int hour, int minute, int second, int hundredth, bool seconds,
                     bool hundredths) {
  LenString r = TwoDigits(hour) + ":" + TwoDigits(minute);
  if (seconds) r += ":" + TwoDigits(second);
  if (hundredths) r += "." + TwoDigits(hundredth);
  return r;
}

// The last character of s; NUL for the empty text.
char LastChar(std::string_view s) { return s.empty() ? '\0' : s.back(); }

// Blank characters: NUL, tab, space and code 255.
bool IsBlankChar(char c) {
  uint8_t b = Byte(c);
  return b == 0 || b == 9 || b == 32 || b == 255;
}

// s without leading blanks.
LenString TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlankChar(s[i])) ++i;
  return Cap(s.substr(i));
}

// s without trailing blanks.
LenString TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlankChar(s[n - 1])) --n;
  return Cap(s.substr(0, n));
}

// s without blanks at either end.
LenString Trim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlankChar(s[n - 1])) --n;
  return TrimLeft(s.substr(0, n));
}

// The trimmed path with a backslash at its end, unless it is empty or ends in ":" or "\".
LenString AddBackslash(std::string_view s) {
  LenString r = Trim(s);
  if (!r.empty() && r.back() != ':' && r.back() != '\\' && r.size() < kLenStringMax) r += '\\';
  return r;
}

// Upper case of a code page 437 character: a-z and eight accented letters.
char UpCaseChar(char c) {
  uint8_t b = Byte(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 'a' + 'A');
  static constexpr uint8_t kFrom[] = {129, 130, 132, 134, 135, 145, 148, 164};
  static constexpr uint8_t kTo[] = {154, 144, 142, 143, 128, 146, 153, 165};
  for (size_t i = 0; i < sizeof kFrom; ++i)
    if (b == kFrom[i]) return static_cast<char>(kTo[i]);
  return c;
}

// UpCaseChar on every character.
LenString UpperCase(std::string_view s) {
  LenString r = Cap(s);
  for (char& c : r) c = UpCaseChar(c);
  return r;
}

// The trimmed text as a whole number: [+|-] then decimal digits or "$" and hex digits. Anything
// else, an empty text or a value outside the signed 32-bit range gives 0.
int32_t StrToInt(std::string_view s) {
  LenString t = Trim(s);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') { base = 16; ++i; }
  if (i == t.size()) return 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  for (; i < t.size(); ++i) {
    int d = HexDigit(t[i]);
    if (d < 0 || d >= base) return 0;
    value = value * base + d;
    if (value > limit) return 0;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// The two upper-case hex digits of b.
LenString HexByte(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

// The hex digits of s folded into 8 bits (only the last two count); other characters skipped.
uint8_t HexToByte(std::string_view s) {
  uint8_t value = 0;
  for (char c : UpperCase(s)) {
    int d = HexDigit(c);
    if (d >= 0) value = static_cast<uint8_t>(value * 16 + d);
  }
  return value;
}

// Every byte that could start a code on either screen is replaced, one for one.
std::string Harmless(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    uint8_t b = uint8_t(c);
    if (b < 32 || b == 127) c = '?';
    if (c == '`') c = '\'';
  }
  return out;
}

}  // namespace bixo::util
