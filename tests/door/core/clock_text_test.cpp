// DateString and TimeString: the fake clock as text.
#include <bixo/door/core/clock_text.h>

#include <gtest/gtest.h>

#include <bixo/platform/clock.h>
#include "tests/support/test_env.h"

namespace {

// Pins the fake clock to a chosen moment through At, which resets the door with that time, so it
// must run before the date and time strings are compared.
class ClockText : public ::testing::Test {
 protected:
  void At(int y, int mo, int d, int h, int mi, int s, int hs) {
    bixo::platform::DateTime t;
    t.year = y; t.month = mo; t.day = d; t.hour = h; t.minute = mi; t.second = s; t.hundredths = hs;
    testenv::ResetDoor(t);
  }
};

TEST_F(ClockText, DateAndTimeStrings) {
  At(2026, 3, 7, 9, 5, 3, 40);
  EXPECT_EQ(bixo::door::core::DateString(), "03-07-26");
  EXPECT_EQ(bixo::door::core::TimeString(), "09:05");
  EXPECT_EQ(bixo::door::core::TimeString(true, false), "09:05:03");
  // The flags act independently: hundredths without seconds come straight after the minutes, and
  // the 3 seconds are dropped.
  EXPECT_EQ(bixo::door::core::TimeString(false, true), "09:05.40");
  EXPECT_EQ(bixo::door::core::TimeString(true, true), "09:05:03.40");
  At(2000, 12, 31, 23, 59, 59, 0);
  // Only the year's last two digits appear, zero-padded: 2000 gives 00, 1999 gives 99.
  EXPECT_EQ(bixo::door::core::DateString(), "12-31-00");
  EXPECT_EQ(bixo::door::core::TimeString(true), "23:59:59");
  At(1999, 1, 2, 0, 0, 0, 0);
  EXPECT_EQ(bixo::door::core::DateString(), "01-02-99");
  EXPECT_EQ(bixo::door::core::TimeString(true, true), "00:00:00.00");
}

}  // namespace
