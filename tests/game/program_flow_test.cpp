// The game's main program: the title screen's frames and colours, the menu's colour cycle and
// keys, the information screen, the count-down and the farewell.
#include <gtest/gtest.h>

#include <vector>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/screen_control.h>
#include "game/game_play.h"
#include "game/program_flow.h"
#include <bixo/platform/clock.h>
#include "platform/screen.h"
#include "tests/game/game_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/test_env.h"

namespace gametest {
namespace {

using game::gameState;

class ProgramFlow : public GameTest {};

struct CellCase {
  int col, row;
  uint8_t ch, attr;
};

TEST_F(ProgramFlow, TitleScreenFramesAndColours) {
  game::ShowTitleScreen();
  const CellCase cells[] = {
      // The playfield: red double lines on black, columns 1 to 80, rows 5 to 19.
      {1, 5, 201, 0x0C}, {2, 5, 205, 0x0C}, {79, 5, 205, 0x0C}, {80, 5, 187, 0x0C},
      {1, 6, 186, 0x0C}, {2, 6, ' ', 0x0C}, {79, 18, ' ', 0x0C}, {80, 18, 186, 0x0C},
      {1, 19, 200, 0x0C}, {40, 19, 205, 0x0C}, {80, 19, 188, 0x0C},
      // The title bar: light green lines on light grey, rows 1 to 3.
      {1, 1, 218, 0x7A}, {40, 1, 196, 0x7A}, {80, 1, 191, 0x7A}, {1, 2, 179, 0x7A},
      {9, 2, ' ', 0x7A}, {10, 2, 'R', 0x7E}, {28, 2, '0', 0x7E}, {29, 2, ' ', 0x7A},
      {80, 2, 179, 0x7A}, {1, 3, 192, 0x7A}, {80, 3, 217, 0x7A},
      // The level/score box: white on blue, columns 55 to 76, rows 20 to 23.
      {55, 20, 218, 0x1F}, {56, 20, 196, 0x1F}, {76, 20, 191, 0x1F}, {55, 21, 179, 0x1F},
      {56, 21, 'L', 0x1F}, {64, 21, ' ', 0x1F}, {75, 22, ' ', 0x1F}, {76, 22, 179, 0x1F},
      {55, 23, 192, 0x1F}, {76, 23, 217, 0x1F},
  };
  for (const CellCase& c : cells) {
    EXPECT_EQ(CharAt(c.col, c.row), c.ch) << c.col << "," << c.row;
    EXPECT_EQ(AttrAt(c.col, c.row), c.attr) << c.col << "," << c.row;
  }
  // Outside the frames the cleared screen.
  EXPECT_EQ(RowText(4), std::string(80, ' '));
  EXPECT_EQ(RowText(21, 1, 54), std::string(54, ' '));
  EXPECT_EQ(RowText(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(2, 10, 28), "RapToets 2000 V1.00");
  EXPECT_EQ(RowText(21, 56, 63), "Level : ");
  EXPECT_EQ(RowText(22, 56, 63), "Score : ");
  // Black background afterwards, for what the menu writes.
  EXPECT_EQ(bixo::platform::screen.TextAttr >> 4, 0);
}

TEST_F(ProgramFlow, BoxesCoverWPlusTwoColumnsAndHPlusOneRows) {
  bixo::door::console::DoorTextColor(7);
  game::DrawBox(3, 2, 4, 2);
  EXPECT_EQ(RowText(2, 3, 8), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(RowText(3, 3, 8), "\xB3    \xB3");
  EXPECT_EQ(RowText(4, 3, 8), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(RowText(5, 3, 8), "      ");
  game::DrawDoubleBox(3, 6, 1, 1);
  EXPECT_EQ(RowText(6, 3, 5), "\xC9\xCD\xBB");
  EXPECT_EQ(RowText(7, 3, 5), "\xC8\xCD\xBC");
}

// The colour of the first item and of the other three for the menu colour c.
uint8_t ItemColour(int c, int k) { return uint8_t(c + k < 15 ? c + k : c + k - 14); }

TEST_F(ProgramFlow, MenuColoursShiftEveryHalfSecondUntilAKeyWaits) {
  struct Cycle {
    uint8_t colours[4];
    std::string text;
    int waits;
  };
  std::vector<Cycle> cycles;
  onWait = [&] {
    Cycle now{{AttrAt(2, 21), AttrAt(18, 21), AttrAt(31, 21), AttrAt(41, 21)}, RowText(21, 1, 50),
              1};
    if (!cycles.empty() && std::equal(now.colours, now.colours + 4, cycles.back().colours)) {
      ++cycles.back().waits;
      return;
    }
    cycles.push_back(now);
    if (cycles.size() == 18) Type("x");
  };
  game::RunMenu();
  ASSERT_EQ(cycles.size(), 18u);
  std::string items(50, ' ');
  items.replace(1, 13, "1. Start spel");
  items.replace(17, 9, "2. Top 10");
  items.replace(30, 7, "3. Info");
  items.replace(40, 10, "4. Stoppen");
  for (size_t i = 0; i < cycles.size(); ++i) {
    int c = int(i % 15) + 1;
    EXPECT_EQ(cycles[i].colours[0], c) << i;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(cycles[i].colours[k], ItemColour(c, k)) << i;
    EXPECT_EQ(cycles[i].text, items);
    EXPECT_EQ(cycles[i].waits, 9) << i;  // 500 ms are 9 ticks
  }
  // The key typed in the last half second is not read here.
  EXPECT_TRUE(bixo::door::console::DoorKeyPressed());
  EXPECT_EQ(bixo::door::console::DoorReadKey(), 'x');
}

// Counts the waits with the menu's first colour on screen.
struct MenuWatch {
  int firstColourWaits = 0;
  void Take() {
    if (RowText(21, 2, 14) == "1. Start spel" && AttrAt(2, 21) == 0x01) ++firstColourWaits;
  }
};

class OtherKeys : public ProgramFlow, public ::testing::WithParamInterface<std::string> {};

TEST_P(OtherKeys, BringTheMenuBackFromTheFirstColour) {
  gameState.Level = 3;
  gameState.Score = 250;
  // Enter, Tab and Backspace are not menu keys: swallowed while the menu waits.
  Type("\r\t\b" + GetParam() + "4");
  MenuWatch watch;
  onWait = [&] { watch.Take(); };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  // One half second of the first colours for the first menu, one more after the key.
  EXPECT_EQ(watch.firstColourWaits, 18);
  EXPECT_EQ(gameState.Level, 3);
  EXPECT_EQ(gameState.Score, 250);
}

INSTANTIATE_TEST_SUITE_P(Menu, OtherKeys,
                         ::testing::Values("a", "Z", "5", "0", " ", "\x1B", "x", "X"),
                         [](const auto& info) { return "Key_" + testenv::CaseName(info.param); });

TEST_F(ProgramFlow, TopTenFromTheMenuLeavesLevelAndScore) {
  gameState.Level = 3;
  gameState.Score = 250;
  Type("24");
  bool shown = false;
  onWait = [&] { shown = shown || RowText(6, 30, 56) == "Naam                  Score"; };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(ReadFile("raptoets.sco"), std::string(440, '\0'));
  EXPECT_EQ(gameState.Level, 3);
  EXPECT_EQ(gameState.Score, 250);
}

TEST_F(ProgramFlow, InformationScreen) {
  std::vector<std::string> shown;
  int waits = 0;
  onWait = [&] {
    ++waits;
    if (!shown.empty()) return;
    for (int r = 8; r <= 15; ++r) shown.push_back(RowText(r));
    EXPECT_EQ(AttrAt(12, 8), 0x0A);
    EXPECT_EQ(AttrAt(25, 15), 0x0A);
  };
  game::ShowInfo();
  ASSERT_EQ(shown.size(), 8u);
  const char* lines[] = {"Wat is RapToets...",
                         "Heel simpel, gewoon proberen de woorden goed in te typen.",
                         "In het begin lijkt het makkelijk, maar dat lykt maar zo.",
                         "De woorden gaan steeds sneller en sneller.",
                         "Probeer de hoogste score te behalen, en kom in de Top 10",
                         "terecht, als een snelle typer..."};
  for (int i = 0; i < 6; ++i) {
    std::string expected = std::string(11, ' ') + lines[i];
    expected.resize(80, ' ');
    EXPECT_EQ(shown[i], expected) << i;
  }
  EXPECT_EQ(shown[6], std::string(80, ' '));
  EXPECT_EQ(shown[7], std::string(24, ' ') + "Succes...." + std::string(46, ' '));
  EXPECT_EQ(waits, 91);  // 5000 ms
  for (int r = 8; r <= 15; ++r) EXPECT_EQ(RowText(r), std::string(80, ' ')) << r;
}

TEST_F(ProgramFlow, CountDownShowsThreeTwoOneASecondEach) {
  struct Shown {
    std::vector<std::string> rows;
    int waits;
  };
  std::vector<Shown> pictures;
  onWait = [&] {
    std::vector<std::string> rows;
    for (int r = 9; r <= 14; ++r) rows.push_back(RowText(r, 35, 46));
    EXPECT_EQ(AttrAt(36, 9), 0x04);
    if (!pictures.empty() && pictures.back().rows == rows) {
      ++pictures.back().waits;
      return;
    }
    pictures.push_back({rows, 1});
  };
  game::CountDown();
  ASSERT_EQ(pictures.size(), 3u);
  const char* drawings[3][6] = {
      {"._#######_..", "##^...^####.", "....___###^.", "....^^^###_.", "##_..._####.",
       ".^#######^.."},
      {"._#######_..", "###^^^#####.", "...._####^..", ".._####^....", "_#####_____.",
       "^#########^."},
      {"...._##_....", ".._#####....", "..^^####....", "....####....", "..._####_...",
       "..^######^.."},
  };
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(pictures[size_t(d)].waits, 18) << 3 - d;  // 1000 ms
    for (int r = 0; r < 6; ++r)
      EXPECT_EQ(pictures[size_t(d)].rows[size_t(r)], Blocks(drawings[d][r]))
          << 3 - d << " row " << 9 + r;
  }
  for (int r = 9; r <= 14; ++r) EXPECT_EQ(RowText(r), std::string(80, ' ')) << r;
}

TEST_F(ProgramFlow, AGameFromTheMenu) {
  WriteWords({"kat"});
  game::ShowTitleScreen();
  Type("1kat");
  // Row 10 of each count-down digit.
  const std::string digitRows[3] = {"\xDB\xDB\xDF   \xDF\xDB\xDB\xDB\xDB ",
                                    "\xDB\xDB\xDB\xDF\xDF\xDF\xDB\xDB\xDB\xDB\xDB ",
                                    "  \xDC\xDB\xDB\xDB\xDB\xDB    "};
  std::vector<int> countDown;
  bool quit = false, back = false;
  std::string boxLevel, boxScore;
  onWait = [&] {
    for (int d = 0; d < 3; ++d)
      if (RowText(10, 35, 46) == digitRows[d] && (countDown.empty() || countDown.back() != 3 - d))
        countDown.push_back(3 - d);
    if (!quit && RowText(10, 7, 8) == "\xDC\xDB") {  // the banner: leave after this game
      Type("4");
      quit = true;
    }
    // The first wait after the banner has gone is the menu's.
    if (quit && !back && RowText(10, 7, 74) == std::string(68, ' ')) {
      back = true;
      EXPECT_EQ(gameState.Level, 1);
      EXPECT_EQ(gameState.Score, 0);
      boxLevel = RowText(21, 64, 66);
      boxScore = RowText(22, 64, 68);
    }
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  EXPECT_EQ(countDown, (std::vector<int>{3, 2, 1}));
  // Back at the menu Level and Score start again; the box still shows the last game.
  EXPECT_TRUE(back);
  EXPECT_EQ(boxLevel, "1  ");
  EXPECT_EQ(boxScore, "13   ");
}

TEST_F(ProgramFlow, NoGameWithoutWords) {
  Type("1");
  bool toldAndQuit = false, countDown = false;
  onWait = [&] {
    countDown = countDown || CharAt(36, 9) == 0xDC;
    if (!toldAndQuit && RowText(11, 12, 30) == "Het woordenbestand ") {
      Type("4");
      toldAndQuit = true;
    }
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  EXPECT_TRUE(toldAndQuit);
  EXPECT_FALSE(countDown);
}

TEST_F(ProgramFlow, FarewellClearsTheScreenAndEndsWithCodeZero) {
  game::ShowTitleScreen();
  Type("4");
  int waitsOnClearScreen = 0;
  onWait = [&] {
    const std::string blank(80, ' ');
    if (RowText(1) == blank && RowText(5) == blank && RowText(21) == blank) ++waitsOnClearScreen;
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  EXPECT_EQ(waitsOnClearScreen, 27);  // 1500 ms
  EXPECT_EQ(AttrAt(1, 1) >> 4, 0);
}

}  // namespace
}  // namespace gametest
