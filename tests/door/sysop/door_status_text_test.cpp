// A door's own text on page 8 of the status line, the page the status line leaves blank: shown
// when the sysop chooses it, drawn again at once when it is on screen, cut to the row, and the
// blank bar back when the door clears it. Read back from the screen cells.
#include <gtest/gtest.h>

#include <string>

#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/door/sysop/status_line.h>
#include "door/core/library_state_internal.h"
#include "platform/screen.h"
#include "tests/support/test_env.h"

namespace {

using bixo::door::sysop::DrawStatusLine;
using bixo::door::sysop::SetDoorStatusText;

std::string ScreenRow(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(bixo::platform::CellAt(c, row).ch);
  return s;
}

std::string Padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

class DoorStatusText : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::ResetDoor();
    bixo::door::core::Lib.DoorStarted = true;
    bixo::door::core::Lib.LocalMode = true;
    bixo::door::core::WritableExitInfo().SetStatusLinePage(1);
  }
  void TearDown() override { testenv::ResetDoor(); }
};

TEST_F(DoorStatusText, PageEightShowsTheDoorsLines) {
  SetDoorStatusText("Typing race: round 3 of 5", "Best so far: Anna Smit, 31");
  EXPECT_EQ(ScreenRow(23).find("Typing race"), std::string::npos) << "page 1 stays";
  DrawStatusLine(8);
  EXPECT_EQ(ScreenRow(23), Padded("Typing race: round 3 of 5"));
  EXPECT_EQ(ScreenRow(24), Padded("Best so far: Anna Smit, 31"));
}

TEST_F(DoorStatusText, OnScreenItIsDrawnAgainAtOnceAndClearedToTheBlankBar) {
  DrawStatusLine(8);
  EXPECT_EQ(ScreenRow(23), Padded("")) << "the blank bar";
  SetDoorStatusText(std::string(100, 'x'), "second");
  EXPECT_EQ(ScreenRow(23), std::string(80, 'x')) << "cut to the row";
  EXPECT_EQ(ScreenRow(24), Padded("second"));
  SetDoorStatusText("", "");
  EXPECT_EQ(ScreenRow(23), Padded(""));
  EXPECT_EQ(ScreenRow(24), Padded(""));
}

}  // namespace
