// The real program in a real terminal: tmux at 80 x 25 runs a copy of raptoets in a demo BBS
// tree, with a word file of the test's own beside it. Positions, glyphs and colours are read
// from the terminal's own screen. Waits are bounded polls of the pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <bixo/platform/cp437.h>
#include "tests/support/bbs_tree.h"
#include "tests/support/tmux_session.h"
#include "tests/support/tree_paths.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<tmuxtest::StyledCell>>;

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal's palette numbers for a PC colour, as the door's display sends them.
int Fg(int pc) { return kAnsi[pc & 7] + (pc & 8 ? 8 : 0); }
int Bg(int pc) { return kAnsi[pc & 7]; }

// CP437 text as the terminal shows it.
std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += bixo::platform::Cp437ToUtf8(uint8_t(c));
  return out;
}

// The glyphs of len cells from (col, row), 1-based.
std::string Glyphs(const Rows& rows, int col, int row, int len) {
  std::string out;
  if (row < 1 || row > int(rows.size())) return out;
  const auto& r = rows[row - 1];
  for (int c = col; c < col + len && c <= int(r.size()); ++c) out += r[c - 1].glyph;
  return out;
}

// Polls the pane (every 20 ms) until cond holds on its cells; false after timeoutMs.
bool WaitFor(const tmuxtest::Session& s, const std::function<bool(const Rows&)>& cond,
             int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (cond(tmuxtest::ParseStyled(tmuxtest::CaptureWithEscapes(s)))) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The pane's cells now.
Rows Grab(const tmuxtest::Session& s) {
  return tmuxtest::ParseStyled(tmuxtest::CaptureWithEscapes(s));
}

// Glyph and PC colours of one cell.
void ExpectCell(const Rows& rows, int col, int row, std::string_view cp437, int fg, int bg) {
  ASSERT_GE(int(rows.size()), row);
  ASSERT_GE(int(rows[row - 1].size()), col);
  const auto& cell = rows[row - 1][col - 1];
  EXPECT_EQ(cell.glyph, Utf8(cp437)) << col << "," << row;
  EXPECT_EQ(cell.fg, Fg(fg)) << col << "," << row;
  EXPECT_EQ(cell.bg, Bg(bg)) << col << "," << row;
}

// The PC colour (0-15) whose palette number is the cell's foreground; -1 when none.
int PcOf(const tmuxtest::StyledCell& cell) {
  for (int pc = 0; pc < 16; ++pc)
    if (Fg(pc) == cell.fg) return pc;
  return -1;
}

class RealTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string program = testenv::BuildDir() + "/raptoets";
    if (!fs::exists(program)) GTEST_SKIP() << "no program at " << program;
    bbs.Write();
    prog = bbs.dir + "prog/";
    fs::create_directories(prog);
    fs::copy_file(program, prog + "raptoets");
    std::ofstream(prog + "raptoets.dat", std::ios::binary) << "WOORDEN\r\nkat\r\nEINDE\r\n";
    ASSERT_TRUE(tmuxtest::Start(
        s, "cd '" + bbs.dir + "' && RA='" + bbs.dir + "' BIXOOPT= exec '" + prog + "raptoets'"));
    ASSERT_TRUE(tmuxtest::WaitForText(s, "Stoppen")) << tmuxtest::Capture(s);
  }

  testenv::BbsTree bbs;
  std::string prog;
  tmuxtest::Session s;
};

TEST_F(RealTerminal, TitleMenuInfoTopTenCountDownAndAGame) {
  Rows rows = Grab(s);
  // The playfield frame: red double lines on black.
  ExpectCell(rows, 1, 5, "\xC9", 12, 0);
  ExpectCell(rows, 40, 5, "\xCD", 12, 0);
  ExpectCell(rows, 80, 5, "\xBB", 12, 0);
  ExpectCell(rows, 1, 12, "\xBA", 12, 0);
  ExpectCell(rows, 80, 12, "\xBA", 12, 0);
  ExpectCell(rows, 1, 19, "\xC8", 12, 0);
  ExpectCell(rows, 80, 19, "\xBC", 12, 0);
  // The title bar: light green on light grey, the title in yellow.
  ExpectCell(rows, 1, 1, "\xDA", 10, 7);
  ExpectCell(rows, 80, 3, "\xD9", 10, 7);
  ExpectCell(rows, 10, 2, "R", 14, 7);
  EXPECT_EQ(Glyphs(rows, 10, 2, 19), "RapToets 2000 V1.00");
  // The level/score box: white on blue.
  ExpectCell(rows, 55, 20, "\xDA", 15, 1);
  ExpectCell(rows, 76, 23, "\xD9", 15, 1);
  ExpectCell(rows, 56, 21, "L", 15, 1);
  EXPECT_EQ(Glyphs(rows, 56, 21, 8), "Level : ");
  EXPECT_EQ(Glyphs(rows, 56, 22, 8), "Score : ");

  // The menu on row 21, each item one colour step ahead of its left neighbour.
  EXPECT_EQ(Glyphs(rows, 2, 21, 13), "1. Start spel");
  EXPECT_EQ(Glyphs(rows, 18, 21, 9), "2. Top 10");
  EXPECT_EQ(Glyphs(rows, 31, 21, 7), "3. Info");
  EXPECT_EQ(Glyphs(rows, 41, 21, 10), "4. Stoppen");
  auto menuColour = [](const Rows& r) { return PcOf(r[20][1]); };
  auto consistent = [&](const Rows& r) {
    int c = menuColour(r);
    const int cols[3] = {18, 31, 41};
    for (int k = 1; k <= 3; ++k) {
      int want = c + k < 15 ? c + k : c + k - 14;
      if (PcOf(r[20][cols[k - 1] - 1]) != want) return false;
    }
    return c >= 1 && c <= 15;
  };
  int c0 = menuColour(rows);
  EXPECT_TRUE(consistent(rows)) << c0;
  // A moment later the whole row has shifted on (the exact steps are the fake-clock tests').
  Rows next;
  ASSERT_TRUE(WaitFor(s, [&](const Rows& r) {
    if (menuColour(r) == c0) return false;
    next = r;
    return true;
  }));
  EXPECT_TRUE(consistent(next)) << menuColour(next);

  // The status line stays on its page: F2 does not switch it while the game runs, and Alt-S
  // puts no security prompt on it.
  std::string statusLine = Glyphs(rows, 1, 24, 80);
  tmuxtest::SendKey(s, "F2");
  tmuxtest::SendKey(s, "M-s");

  // Information.
  tmuxtest::SendKeys(s, "3");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Succes...."));
  rows = Grab(s);
  EXPECT_EQ(Glyphs(rows, 1, 24, 80), statusLine);
  EXPECT_EQ(Glyphs(rows, 12, 8, 18), "Wat is RapToets...");
  EXPECT_EQ(Glyphs(rows, 12, 13, 32), "terecht, als een snelle typer...");
  EXPECT_EQ(Glyphs(rows, 25, 15, 10), "Succes....");
  ExpectCell(rows, 12, 9, "H", 10, 0);
  ASSERT_TRUE(WaitFor(s, [](const Rows& r) { return Glyphs(r, 12, 8, 6) == "      "; }));

  // The top 10 of a new table.
  tmuxtest::SendKeys(s, "2");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Naam"));
  rows = Grab(s);
  EXPECT_EQ(Glyphs(rows, 30, 6, 27), "Naam                  Score");
  EXPECT_EQ(Glyphs(rows, 27, 7, 31), Utf8(std::string(31, '\xC4')));
  ExpectCell(rows, 27, 7, "\xC4", 14, 0);
  for (int r = 9; r <= 18; ++r) EXPECT_EQ(Glyphs(rows, 28, r, 26), std::string(25, ' ') + "0");
  ExpectCell(rows, 53, 9, "0", 14, 0);
  ASSERT_TRUE(WaitFor(s, [](const Rows& r) { return Glyphs(r, 30, 6, 4) == "    "; }));

  // The count-down: 3, 2, 1 in red.
  tmuxtest::SendKeys(s, "1");
  const std::string digitRow10[3] = {Utf8("\xDB\xDB\xDF   \xDF\xDB\xDB\xDB\xDB "),
                                     Utf8("\xDB\xDB\xDB\xDF\xDF\xDF\xDB\xDB\xDB\xDB\xDB "),
                                     Utf8("  \xDC\xDB\xDB\xDB\xDB\xDB    ")};
  for (int d = 0; d < 3; ++d) {
    ASSERT_TRUE(WaitFor(s, [&](const Rows& r) { return Glyphs(r, 35, 10, 12) == digitRow10[d]; }))
        << 3 - d;
  }
  rows = Grab(s);
  ExpectCell(rows, 39, 9, "\xDC", 4, 0);
  EXPECT_EQ(Glyphs(rows, 35, 14, 12), Utf8("  \xDF\xDB\xDB\xDB\xDB\xDB\xDB\xDF  "));

  // The game: the word comes in from the right edge in light cyan, inside the frame.
  int wordRow = 0;
  ASSERT_TRUE(WaitFor(s, [&](const Rows& r) {
    for (int row = 6; row <= 17; ++row)
      if (Glyphs(r, 77, row, 3) == "KAT") wordRow = row;
    rows = r;  // its first step comes a third of a second later
    return wordRow != 0;
  })) << tmuxtest::Capture(s);
  ExpectCell(rows, 77, wordRow, "K", 11, 0);
  ExpectCell(rows, 80, wordRow, "\xBA", 12, 0);
  EXPECT_EQ(Glyphs(rows, 64, 21, 1), "1");
  tmuxtest::SendKeys(s, "kat");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Score : 13"));
  rows = Grab(s);
  ExpectCell(rows, 64, 22, "1", 14, 1);
  ExpectCell(rows, 65, 22, "3", 14, 1);

  // The next word steps left: the row behind it cleared, the right-hand edge drawn again.
  int stepRow = 0, stepCol = 0;
  ASSERT_TRUE(WaitFor(s, [&](const Rows& r) {
    for (int row = 6; row <= 17; ++row)
      for (int col = 70; col <= 74; ++col)
        if (Glyphs(r, col, row, 3) == "KAT") stepRow = row, stepCol = col;
    rows = r;  // the word goes on moving: look at this very screen
    return stepRow != 0;
  })) << tmuxtest::Capture(s);
  EXPECT_EQ(Glyphs(rows, 1, stepRow, 1), Utf8("\xBA"));
  EXPECT_EQ(Glyphs(rows, 2, stepRow, 79), std::string(size_t(stepCol - 2), ' ') + "KAT" +
                                               std::string(size_t(77 - stepCol), ' ') +
                                               Utf8("\xBA"));
  ExpectCell(rows, stepCol, stepRow, "K", 11, 0);
  ExpectCell(rows, 80, stepRow, "\xBA", 12, 0);
  // Its letters typed: the bonus; the word after it is the file's empty middle line, which ends
  // the game at the first step (the walk to the margin and its cuts are the fake-clock tests';
  // at level 1 it would take half a minute here).
  std::ofstream(prog + "raptoets.dat", std::ios::binary | std::ios::trunc)
      << "WOORDEN\r\n\r\nEINDE\r\n";
  tmuxtest::SendKeys(s, "kat");
  const std::string banner = Utf8("\xDC\xDB\xDB\xDB\xDB\xDB\xDC \xDC\xDB\xDB\xDB\xDB\xDB\xDC");
  ASSERT_TRUE(WaitFor(s, [&](const Rows& r) { return Glyphs(r, 7, 10, 15) == banner; }))
      << tmuxtest::Capture(s);
  rows = Grab(s);
  ExpectCell(rows, 7, 10, "\xDC", 11, 0);
  EXPECT_EQ(Glyphs(rows, 68, 13, 7), Utf8("\xDB\xDB  \xDF\xDB\xDB"));
  ASSERT_TRUE(WaitFor(s, [](const Rows& r) { return Glyphs(r, 7, 10, 4) == "    "; }));

  // The game's score is in the table under the caller's name.
  tmuxtest::SendKeys(s, "2");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Naam"));
  rows = Grab(s);
  EXPECT_EQ(Glyphs(rows, 28, 9, 27), "Sysop Demo" + std::string(15, ' ') + "26");
  EXPECT_EQ(Glyphs(rows, 28, 10, 26), std::string(25, ' ') + "0");
  ASSERT_TRUE(WaitFor(s, [](const Rows& r) { return Glyphs(r, 30, 6, 4) == "    "; }));

  // Stoppen: the farewell and exit code 0.
  tmuxtest::SendKeys(s, "4");
  int status = -1;
  ASSERT_TRUE(tmuxtest::WaitForExit(s, 10000, &status));
  EXPECT_EQ(status, 0);
  std::ifstream sco(prog + "raptoets.sco", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(sco)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 440u);
}

}  // namespace
}  // namespace gametest
