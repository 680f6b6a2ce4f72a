// What a text shows once its colour codes are out, and where its leading codes end: the edges
// of both colour forms, and the ^K codes that are no colour.
#include "door/texts/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/visible.h"

namespace {

struct ShownCase {
  const char* name;
  std::string text, shown;
  size_t leading;   // LeadingCodesEnd
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, TextAndLeadingCodes) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(testenv::Visible(bixo::door::texts::ShownText(c.text)), testenv::Visible(c.shown));
  EXPECT_EQ(bixo::door::texts::LeadingCodesEnd(c.text), c.leading);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Shown,
    ::testing::Values(ShownCase{"Backtick", "`A12:YN=", "YN=", 5},
                      ShownCase{"ControlK", "\x0B[0CYN=", "YN=", 4},
                      ShownCase{"BothInFront", "\x0B[0C`A3:YN=", "YN=", 8},
                      ShownCase{"ControlKInside", "24-\x0B[0EDec-95", "24-Dec-95", 0},
                      ShownCase{"ControlKCutOffAtTheEnd", "Dec\x0B[0", "Dec", 0},
                      ShownCase{"LoneControlKAtTheEnd", "Dec\x0B", "Dec", 0},
                      ShownCase{"ControlKFieldIsNoColour", "\x0BXON", "\x0BXON", 0},
                      ShownCase{"UnfinishedBacktickShows", "`A12", "`A12", 0},
                      ShownCase{"DoubledBacktickIsOne", "a``b", "a`b", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
