// Placeholder bodies; the module's owner replaces this file.
#include "util/text_helpers.h"
#include <cstdlib>
#include <type_traits>

namespace util {
LenString Cap(std::string_view s, size_t cap) { return {}; }
LenString NumStr(int32_t n) { return {}; }
LenString RepeatChar(char c, int count) { return {}; }
LenString PadLeft(std::string_view s, int width, char fill) { return {}; }
LenString PadLeftSpaces(std::string_view s, int width) { return {}; }
LenString PadRight(std::string_view s, int width, char fill) { return {}; }
LenString PadRightSpaces(std::string_view s, int width) { return {}; }
void WriteAtDirect(int x, int y, std::string_view s) {}
LenString DateString() { return {}; }
LenString TimeString(bool seconds, bool hundredths) { return {}; }
char LastChar(std::string_view s) { return {}; }
bool IsBlankChar(char c) { return {}; }
LenString TrimLeft(std::string_view s) { return {}; }
LenString TrimRight(std::string_view s) { return {}; }
LenString Trim(std::string_view s) { return {}; }
LenString AddBackslash(std::string_view s) { return {}; }
char UpCaseChar(char c) { return {}; }
LenString UpperCase(std::string_view s) { return {}; }
int32_t StrToInt(std::string_view s) { return {}; }
LenString HexByte(uint8_t b) { return {}; }
uint8_t HexToByte(std::string_view s) { return {}; }
}  // namespace util
