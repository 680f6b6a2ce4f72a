// Where the guard's texts to the caller begin: each is a line of its own, from column 1, also
// when the cursor stood at the end of a prompt or in a field the caller was typing into.
#include <gtest/gtest.h>

#include <string>

#include <bixo/door/console/output_channel.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/session/session_guard.h"
#include <bixo/platform/clock.h>
#include "platform/screen.h"
#include <bixo/platform/time_constants.h>
#include "tests/support/test_env.h"
#include "platform/clock_internal.h"

namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;

// Row y (1-based) of the local screen, trailing blanks cut.
std::string Row(int y) {
  std::string s;
  for (int c = 0; c < bixo::platform::kScreenCols; ++c)
    s += char(bixo::platform::CellAt(c, y - 1).ch);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The first row (1-based) holding text; 0 when none does.
int RowWith(const std::string& text) {
  for (int y = 1; y <= bixo::platform::kScreenRows; ++y)
    if (Row(y).find(text) != std::string::npos) return y;
  return 0;
}

struct BeforeCase {
  const char* name;
  const char* before;     // written just before the minute passes
  int rowsBetween;        // rows from the one holding before to the text's
};
void PrintTo(const BeforeCase& c, std::ostream* os) { *os << c.name; }

class GuardTextStart : public ::testing::TestWithParam<BeforeCase> {
 protected:
  void SetUp() override {
    testenv::ResetDoor();
    bixo::door::core::Lib.LocalMode = true;
    WritableExitInfo().SetStatusLinePage(10);
    WritableExitInfo().SetTimeLeft(1);
    bixo::door::session::guard.TimeWarningHook = bixo::door::session::DefaultTimeWarningHook;
    bixo::door::session::CheckSession();
  }
};

// The time-limit text at the last minute.
TEST_P(GuardTextStart, TheTimeLimitTextStartsAtColumnOne) {
  const BeforeCase& c = GetParam();
  bixo::door::console::Write(c.before);
  EXPECT_EQ(testenv::RunUntilHalt([] {
              bixo::platform::AdvanceFakeClock(bixo::platform::kTicksPerMinute);
              bixo::door::session::CheckSession();
            }),
            0);
  const int text = RowWith("Sorry, daily time limit exceeded -- call back tomorrow.");
  ASSERT_GT(text, 0) << bixo::platform::ScreenText();
  EXPECT_EQ(Row(text).rfind("Sorry, daily time limit", 0), 0u) << Row(text);
  EXPECT_EQ(text - RowWith("and Enter"), c.rowsBetween) << bixo::platform::ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardTextStart,
    ::testing::Values(BeforeCase{"MidLine", "Type your line and Enter", 1},
                      BeforeCase{"AtColumnOne", "Type your line and Enter\r\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
