#pragma once
// The door library's small text helpers. Texts are LenStrings: at most 255 characters of code
// page 437, held in std::string; no helper ever returns more than 255 characters.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::util {

// A text of at most kLenStringMax characters.
using LenString = std::string;
constexpr size_t kLenStringMax = 255;

// Cuts s to a LenString's capacity (or to cap).
LenString Cap(std::string_view s, size_t cap = kLenStringMax);

// The decimal digits of n without sign; 0 and negative numbers give "0".
LenString NumStr(int32_t n);
// count copies of c (a negative count gives the empty text).
LenString RepeatChar(char c, int count);
// s with fill in front to width characters (s as it is when longer).
LenString PadLeft(std::string_view s, int width, char fill);
// The same with blanks.
LenString PadLeftSpaces(std::string_view s, int width);
// s with fill behind it to width characters (s as it is when longer).
LenString PadRight(std::string_view s, int width, char fill);
// The same with blanks.
LenString PadRightSpaces(std::string_view s, int width);
// MM-DD-YY, and HH:MM with ":SS" and ".hh" when asked for (DateString and TimeString of the
// door core read the clock and format with these).
LenString FormatDate(int year, int month, int day);
LenString FormatTime(int hour, int minute, int second, int hundredth, bool seconds,
                     bool hundredths);
// The last character of s, NUL for an empty one.
char LastChar(std::string_view s);
// Whether c is a blank character: NUL, tab, space or code 255.
bool IsBlankChar(char c);
// s without the blanks at its start.
LenString TrimLeft(std::string_view s);
// s without the blanks at its end.
LenString TrimRight(std::string_view s);
// s without the blanks at either end.
LenString Trim(std::string_view s);
// The trimmed path with a backslash at its end, unless it is empty or ends in ":" or "\".
LenString AddBackslash(std::string_view s);
// Upper case of a code page 437 character: a-z and eight accented letters.
char UpCaseChar(char c);
// s in upper case, character by character as UpCaseChar.
LenString UpperCase(std::string_view s);
// The trimmed text as a whole number: [+|-] then decimal digits or "$" and hex digits; anything
// else, an empty text or a value outside the signed 32-bit range gives 0.
int32_t StrToInt(std::string_view s);
// b as two upper-case hex digits.
LenString HexByte(uint8_t b);
// The hex digits of s folded into 8 bits (only the last two count); other characters skipped.
uint8_t HexToByte(std::string_view s);
// Another caller's text that acts on no screen: control codes (below 32) and DEL become '?',
// the backtick (a colour code's start) an apostrophe; code page 437 glyphs stay.
std::string Harmless(std::string_view s);

}  // namespace bixo::util
