#pragma once
// The door library's small text helpers. Texts are LenStrings: at most 255 characters of code
// page 437, held in std::string; no helper ever returns more than 255 characters.
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

using LenString = std::string;
constexpr size_t kLenStringMax = 255;

// Cuts s to a LenString's capacity (or to cap).
LenString Cap(std::string_view s, size_t cap = kLenStringMax);

LenString NumStr(int32_t n);
LenString RepeatChar(char c, int count);
LenString PadLeft(std::string_view s, int width, char fill);
LenString PadLeftSpaces(std::string_view s, int width);
LenString PadRight(std::string_view s, int width, char fill);
LenString PadRightSpaces(std::string_view s, int width);
// MM-DD-YY, and HH:MM with ":SS" and ".hh" when asked for (DateString and TimeString of the
// door core read the clock and format with these).
LenString FormatDate(int year, int month, int day);
LenString FormatTime(int hour, int minute, int second, int hundredth, bool seconds,
                     bool hundredths);
char LastChar(std::string_view s);
bool IsBlankChar(char c);
LenString TrimLeft(std::string_view s);
LenString TrimRight(std::string_view s);
LenString Trim(std::string_view s);
LenString AddBackslash(std::string_view s);
char UpCaseChar(char c);
LenString UpperCase(std::string_view s);
int32_t StrToInt(std::string_view s);
LenString HexByte(uint8_t b);
uint8_t HexToByte(std::string_view s);

}  // namespace util
