// WriteAtDirect: straight into the screen cells, cut at the row's end, cursor untouched.
#include <gtest/gtest.h>

#include <string>

#include "door/console/direct_write.h"
#include "platform/screen.h"
#include "tests/support/test_env.h"

namespace {

class DirectWrite : public ::testing::Test {
 protected:
  // Each test starts from a fresh ScreenState, whose cells the checks below expect to be blanks
  // with attribute 7.
  void SetUp() override {
    testenv::ResetDoor();
    bixo::platform::screen = bixo::platform::ScreenState{};
  }
  // Takes the column first, though the cells are stored row first; both count from 0.
  static bixo::platform::Cell& At(int col, int row) { return bixo::platform::screen.cells[row][col]; }
};

TEST_F(DirectWrite, CellsInTextAttrCursorStays) {
  bixo::platform::screen.cursorX = 5;
  bixo::platform::screen.cursorY = 6;
  bixo::platform::screen.TextAttr = 0x1E;
  // Five characters from column 3 fill columns 3 to 7 of the last row, so columns 2 and 8 must
  // keep their old contents.
  bixo::door::console::WriteAtDirect(3, 24, "Hallo");
  EXPECT_EQ(At(3, 24).ch, 'H');
  EXPECT_EQ(At(7, 24).ch, 'o');
  EXPECT_EQ(At(7, 24).attr, 0x1E);
  EXPECT_EQ(At(8, 24).attr, 7);
  EXPECT_EQ(At(2, 24).ch, ' ');
  EXPECT_EQ(bixo::platform::screen.cursorX, 5);
  EXPECT_EQ(bixo::platform::screen.cursorY, 6);
}

TEST_F(DirectWrite, CutAtTheRowEnd) {
  // The count written is the smaller of len and 80 - x: from column 70, 20 characters leave 10.
  struct { int x; size_t len; size_t written; } cases[] = {
      {70, 20, 10}, {0, 100, 80}, {79, 1, 1}, {79, 5, 1}, {0, 0, 0},
  };
  for (auto& c : cases) {
    // Without a new screen, the 80 marks of the second case would still be counted in the third.
    bixo::platform::screen = bixo::platform::ScreenState{};
    bixo::door::console::WriteAtDirect(c.x, 0, std::string(c.len, '#'));
    size_t count = 0;
    for (int col = 0; col < 80; ++col) count += At(col, 0).ch == '#';
    EXPECT_EQ(count, c.written) << "x " << c.x << " len " << c.len;
    // Nothing runs into the next row.
    EXPECT_EQ(At(0, 1).ch, ' ');
  }
}

TEST_F(DirectWrite, ColumnOutsideTheRowWritesNothing) {
  bixo::door::console::WriteAtDirect(80, 3, "x");
  bixo::door::console::WriteAtDirect(-1, 3, "x");
  // Scans every row, since an unchecked column could spill into a neighbouring one.
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(At(col, row).ch, ' ');
}

TEST_F(DirectWrite, RowOutsideTheScreenIsRunError255) {
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::console::WriteAtDirect(0, 25, "x"); }), 255);
  // The first halt must not leave its state to the second call.
  testenv::ResetDoor();
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::console::WriteAtDirect(0, -1, "x"); }), 255);
}

}  // namespace
