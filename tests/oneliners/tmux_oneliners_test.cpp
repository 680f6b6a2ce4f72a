// The oneliners door in a real terminal, the sysop at the keyboard of a local session: tmux at
// 80 x 25 runs a copy of the program in a demo BBS tree; the field and the wall are read from
// the terminal's own screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/bbs_tree.h"
#include "tests/support/tmux_session.h"
#include "tests/support/tree_paths.h"

namespace {

namespace fs = std::filesystem;

// The terminal's palette number of PC background colour 1 (blue).
constexpr int kBlue = 4;

TEST(OnelinersTerminal, TheSysopEditsALineInTheFieldAndSeesItOnTheWall) {
  std::string program = testenv::BuildDir() + "/oneliners";
  if (!fs::exists(program)) GTEST_SKIP() << "no program at " << program;
  testenv::BbsTree bbs;
  bbs.Write();
  std::string prog = bbs.dir + "prog/";
  fs::create_directories(prog);
  fs::copy_file(program, prog + "oneliners");
  tmuxtest::Session s;
  ASSERT_TRUE(tmuxtest::Start(
      s, "cd '" + bbs.dir + "' && RA='" + bbs.dir + "' BIXOOPT= exec '" + prog + "oneliners'"));
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Een regel achterlaten? (J/N)")) << tmuxtest::Capture(s);
  tmuxtest::SendKeys(s, "j");
  tmuxtest::SendKeys(s, "Helo");
  tmuxtest::SendKey(s, "Left");
  tmuxtest::SendKey(s, "Left");
  tmuxtest::SendKeys(s, "l");
  tmuxtest::SendKey(s, "End");
  tmuxtest::SendKeys(s, " wall!");
  tmuxtest::SendKey(s, "BSpace");
  tmuxtest::SendKeys(s, ".");   // shows only once the backspace is done
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Hello wall.")) << tmuxtest::Capture(s);
  auto rows = tmuxtest::ParseStyled(tmuxtest::CaptureWithEscapes(s));
  ASSERT_GE(rows.size(), 21u);
  std::string field;
  for (int c = 2; c < 14; ++c) field += rows[20][size_t(c)].glyph;
  EXPECT_EQ(field, "Hello wall. ");
  // The field is blue over its whole width, the typed part and the empty rest alike.
  EXPECT_EQ(rows[20][2].bg, kBlue);
  EXPECT_EQ(rows[20][61].bg, kBlue);
  EXPECT_NE(rows[20][62].bg, kBlue);
  EXPECT_EQ(tmuxtest::Query(s, "#{cursor_x},#{cursor_y}"), "13,20");

  tmuxtest::SendKey(s, "Enter");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Druk op een toets")) << tmuxtest::Capture(s);
  std::string screen = tmuxtest::Capture(s);
  EXPECT_NE(screen.find("Hello wall.\n"), std::string::npos) << screen;
  tmuxtest::SendKeys(s, "x");
  int status = -1;
  ASSERT_TRUE(tmuxtest::WaitForExit(s, 10000, &status));
  EXPECT_EQ(status, 0);
  std::ifstream f(prog + "oneliners.dat", std::ios::binary);
  std::string wall((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(wall.find("\tHello wall.\r\n"), std::string::npos) << wall;
}

}  // namespace
