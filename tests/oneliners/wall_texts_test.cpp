// The wall's dates in the caller's date style, the year left out.
#include <gtest/gtest.h>

#include <string>

#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "oneliners/wall_texts.h"
#include "tests/support/test_env.h"

namespace oneliners {
namespace {

struct DateCase {
  const char* name;
  uint8_t style;
  std::string date, shown;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class WallDates : public ::testing::TestWithParam<DateCase> {
 protected:
  void SetUp() override { testenv::ResetDoor(); }
  void TearDown() override { testenv::ResetDoor(); }
};

TEST_P(WallDates, InTheCallersStyle) {
  const DateCase& c = GetParam();
  bixo::door::core::WritableExitInfo().SetU8(bixo::door::core::exitinfo::DateFormat, c.style);
  EXPECT_EQ(WallDate(c.date), c.shown);
}

// 4 January 2027 and others; in style 3 the year stands first and goes from the front (27 January
// 2027 shows as 01-27, not as 27-01).
INSTANTIATE_TEST_SUITE_P(
    Styles, WallDates,
    ::testing::Values(DateCase{"DayMonth", 1, "01-04-27", "04-01"},
                      DateCase{"MonthDay", 2, "01-04-27", "01-04"},
                      DateCase{"YearFirst", 3, "01-27-27", "01-27"},
                      DateCase{"MonthName", 4, "01-04-27", "04-Jan"},
                      DateCase{"NoStyleIsMonthName", 0, "12-24-95", "24-Dec"},
                      DateCase{"NoDate", 1, "written by hand", ""},
                      DateCase{"Empty", 4, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oneliners
