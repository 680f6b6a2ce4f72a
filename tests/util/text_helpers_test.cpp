// The text helpers at their edges: tables of input and expected output per helper.
#include <bixo/util/text_helpers.h>

#include <gtest/gtest.h>

#include <string>


namespace {

using bixo::util::LenString;

// A negative number gives "0", not its digits; INT32_MIN is included because it cannot be negated
// within 32 bits.
TEST(NumStr, DigitsWithoutSign) {
  struct { int32_t n; const char* want; } cases[] = {
      {0, "0"}, {-5, "0"}, {INT32_MIN, "0"}, {7, "7"}, {10, "10"}, {1092, "1092"},
      {INT32_MAX, "2147483647"},
  };
  for (auto& c : cases) EXPECT_EQ(bixo::util::NumStr(c.n), c.want) << c.n;
}

// Counts of zero or less give an empty text, and larger ones stop at 255 characters: asking for
// 300 yields 255.
TEST(RepeatChar, Counts) {
  EXPECT_EQ(bixo::util::RepeatChar('x', 0), "");
  EXPECT_EQ(bixo::util::RepeatChar('x', -3), "");
  EXPECT_EQ(bixo::util::RepeatChar('\xC4', 3), "\xC4\xC4\xC4");
  EXPECT_EQ(bixo::util::RepeatChar('=', 255).size(), 255u);
  EXPECT_EQ(bixo::util::RepeatChar('=', 300).size(), 255u);
}

// The width is a minimum: "7" padded to 2 becomes "07", while "123" stays whole. The left flag
// picks the helper, and with it the side the fill goes on.
TEST(Padding, FillsButNeverCuts) {
  struct { const char* s; int width; char fill; bool left; const char* want; } cases[] = {
      {"7", 2, '0', true, "07"},
      {"123", 2, '0', true, "123"},
      {"12", 2, '0', true, "12"},
      {"", 3, ' ', false, "   "},
      {"ab", 4, '.', false, "ab.."},
      {"abcdef", 4, '.', false, "abcdef"},
      {"ab", 0, '.', true, "ab"},
      {"ab", -1, '.', false, "ab"},
  };
  for (auto& c : cases) {
    LenString got = c.left ? bixo::util::PadLeft(c.s, c.width, c.fill) : bixo::util::PadRight(c.s, c.width, c.fill);
    EXPECT_EQ(got, c.want) << c.s << " width " << c.width;
  }
  EXPECT_EQ(bixo::util::PadRightSpaces("", 3), "   ");
  EXPECT_EQ(bixo::util::PadLeftSpaces("5", 3), "  5");
  // Padding obeys the 255 limit too, even when the width asks for more.
  EXPECT_EQ(bixo::util::PadRight("x", 400, ' ').size(), 255u);
}

TEST(Blanks, TrimTakesNulTabSpaceAnd255FromBothEndsOnly) {
  // Built by count because a "\0" literal converted to std::string would end at the NUL and come
  // out empty.
  const std::string nul(1, '\0');
  // Blanks between other characters must survive, and FEh, right beside the blank FFh, must not
  // count as one.
  struct { std::string s; std::string left, right, both; } cases[] = {
      {"", "", "", ""},
      {"  ", "", "", ""},
      {" a b ", "a b ", " a b", "a b"},
      {"\t" + nul + "x\xFF", "x\xFF", "\t" + nul + "x", "x"},
      {"a\t" + nul + "\xFF b", "a\t" + nul + "\xFF b", "a\t" + nul + "\xFF b", "a\t" + nul + "\xFF b"},
      {"\xFE", "\xFE", "\xFE", "\xFE"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(bixo::util::TrimLeft(c.s), c.left);
    EXPECT_EQ(bixo::util::TrimRight(c.s), c.right);
    EXPECT_EQ(bixo::util::Trim(c.s), c.both);
  }
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(bixo::util::IsBlankChar(static_cast<char>(code)), code == 0 || code == 9 || code == 32 || code == 255)
        << code;
}

// The text is trimmed first, so " DOORS " becomes "DOORS\". Nothing is added to an empty text or
// after a colon or backslash. A forward slash does not count as an ending, so "/srv/bbs/" still
// gets its backslash.
TEST(AddBackslash, Table) {
  struct { const char* s; const char* want; } cases[] = {
      {"C:", "C:"}, {"C:\\", "C:\\"}, {"  ", ""}, {"", ""}, {" DOORS ", "DOORS\\"},
      {"C:\\RA", "C:\\RA\\"}, {"/srv/bbs/", "/srv/bbs/\\"}, {"\tX\\ ", "X\\"},
  };
  for (auto& c : cases) EXPECT_EQ(bixo::util::AddBackslash(c.s), c.want) << '"' << c.s << '"';
  // A full text has no room for the backslash; it is never made longer than 255.
  EXPECT_EQ(bixo::util::AddBackslash(std::string(255, 'a')), std::string(255, 'a'));
}

TEST(UpCase, LettersAndTheEightCp437Pairs) {
  const std::pair<int, int> mapped[] = {{129, 154}, {130, 144}, {132, 142}, {134, 143},
                                        {135, 128}, {145, 146}, {148, 153}, {164, 165}};
  // Runs through all 256 codes, so a character outside the letters and the eight pairs is proved
  // to stay as it is.
  for (int code = 0; code < 256; ++code) {
    int want = code;
    if (code >= 'a' && code <= 'z') want = code - 32;
    for (auto [from, to] : mapped)
      if (code == from) want = to;
    // The cast to uint8_t matters where char is signed: code 144 would otherwise compare as -112.
    EXPECT_EQ(static_cast<uint8_t>(bixo::util::UpCaseChar(static_cast<char>(code))), want) << code;
  }
  // 82h has a capital in the table (90h), while 8Ah has none and stays.
  EXPECT_EQ(bixo::util::UpperCase("caf\x82 \x8A ra.log"), "CAF\x90 \x8A RA.LOG");
}

// A "$" marks hexadecimal and the sign stands before it, so "-$10" is -16. Blanks around the
// number are dropped, but one inside makes the text invalid. Out-of-range values give 0 instead of
// being clamped: "$80000000" is one above INT32_MAX. A result of 0 therefore does not tell a bad
// text from a real zero.
TEST(StrToInt, WholeTextOrZero) {
  struct { const char* s; int32_t want; } cases[] = {
      {" 42 ", 42}, {"$1F", 31}, {"$1f", 31}, {"12a", 0}, {"", 0}, {"   ", 0},
      {"-17", -17}, {"+17", 17}, {"-$10", -16}, {"$", 0}, {"-", 0}, {"+-1", 0},
      {"- 5", 0}, {"1 2", 0}, {"0x1F", 0}, {"007", 7}, {"$G", 0}, {"1F", 0},
      {"2147483647", INT32_MAX}, {"2147483648", 0}, {"-2147483648", INT32_MIN},
      {"-2147483649", 0}, {"$7FFFFFFF", INT32_MAX}, {"$80000000", 0},
      {"99999999999999999999", 0}, {"\t5\xFF", 5},
  };
  for (auto& c : cases) EXPECT_EQ(bixo::util::StrToInt(c.s), c.want) << '"' << c.s << '"';
}

TEST(Hex, ByteAndBack) {
  struct { uint8_t b; const char* want; } bytes[] = {{0, "00"}, {0x0A, "0A"}, {0xFF, "FF"}, {0x7C, "7C"}};
  for (auto& c : bytes) EXPECT_EQ(bixo::util::HexByte(c.b), c.want);
  // Characters that are not hex digits are skipped, so "x7 f" reads as 7F = 127. Of more than two
  // digits the last two count: "123" gives 23h = 35.
  struct { const char* s; uint8_t want; } texts[] = {
      {"1F", 31}, {"x7 f", 127}, {"123", 35}, {"", 0}, {"zz", 0}, {"ff", 255}, {"$0a", 10},
  };
  for (auto& c : texts) EXPECT_EQ(bixo::util::HexToByte(c.s), c.want) << '"' << c.s << '"';
  // Every byte must survive the trip to text and back.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(bixo::util::HexToByte(bixo::util::HexByte(static_cast<uint8_t>(b))), b);
}

// An empty text gives NUL, so a caller can compare the last character without checking the length
// first.
TEST(LastChar, OfTextOrNul) {
  EXPECT_EQ(bixo::util::LastChar(""), '\0');
  EXPECT_EQ(bixo::util::LastChar("ab\\"), '\\');
}

// The limit is 255 unless a second argument sets another; a shorter text is returned as it is,
// without padding.
TEST(Cap, CutsToCapacity) {
  EXPECT_EQ(bixo::util::Cap(std::string(300, 'q')).size(), 255u);
  EXPECT_EQ(bixo::util::Cap("abcdef", 3), "abc");
  EXPECT_EQ(bixo::util::Cap("ab", 3), "ab");
}

}  // namespace
