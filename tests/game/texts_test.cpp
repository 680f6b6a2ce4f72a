// The game's screens in each language, one table: every screen is drawn in Dutch and in English
// from the same start, and the English one must be the Dutch one cell for cell but for its
// texts, which stand where the Dutch ones stand, in their colours, and fit where they stand.
// The Dutch screens hold the game's own texts byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/console/key_input.h>
#include "door/core/library_state_internal.h"
#include "game/game_play.h"
#include "game/game_texts.h"
#include "game/league.h"
#include "game/league_screen.h"
#include "game/program_flow.h"
#include "game/score_table.h"
#include "platform/screen.h"
#include "tests/game/game_fixture.h"
#include "tests/support/test_env.h"

namespace gametest {
namespace {

using game::GameTexts;
using game::Language;

// The whole 80 x 25 screen.
using Screen = std::vector<bixo::platform::Cell>;

Screen Snap() {
  Screen s;
  for (int r = 0; r < bixo::platform::kScreenRows; ++r)
    for (int c = 0; c < bixo::platform::kScreenCols; ++c) s.push_back(bixo::platform::CellAt(c, r));
  return s;
}

const bixo::platform::Cell& At(const Screen& s, int col, int row) {
  return s[size_t((row - 1) * bixo::platform::kScreenCols + (col - 1))];
}

// A text of a screen: where it starts and the last column it may reach (the frame's inside,
// the box's, or the column before the next menu item's gap).
struct Placed {
  int col, row, lastCol;
  std::string_view text;
};

struct ScreenCase {
  const char* name;
  // Draws the screen and waits as the game does.
  std::function<void()> run;
  std::function<std::vector<Placed>(const GameTexts&)> texts;
  // What the caller does at each wait (the menu's key); nothing when empty.
  std::function<void()> answer = nullptr;
};

// The screen before, at the first wait (what the caller looks at; after the drawing when it
// does not wait) and at the end.
struct Shots {
  Screen before, shown, after;
};

const ScreenCase kScreens[] = {
    {"title", [] { game::ShowTitleScreen(); },
     [](const GameTexts& t) {
       return std::vector<Placed>{
           {10, 2, 79, t.title}, {56, 21, 75, t.levelLabel}, {56, 22, 75, t.scoreLabel}};
     }},
    {"menu",
     [] {
       game::RunMenu();
       bixo::door::console::DoorReadKey();
     },
     [](const GameTexts& t) {
       return std::vector<Placed>{{2, 21, 16, t.menu[0]},
                                  {18, 21, 29, t.menu[1]},
                                  {31, 21, 39, t.menu[2]},
                                  {41, 21, 54, t.menu[3]}};
     },
     [] {
       if (!bixo::door::console::DoorKeyPressed()) Type("x");
     }},
    {"information", [] { game::ShowInfo(); },
     [](const GameTexts& t) {
       std::vector<Placed> p;
       for (int i = 0; i < 6; ++i) p.push_back({12, 8 + i, 79, t.info[i]});
       p.push_back({25, 15, 79, t.info[6]});
       return p;
     }},
    {"top 10",
     [] {
       game::LoadScoreTable();
       game::ShowTopTen();
     },
     [](const GameTexts& t) { return std::vector<Placed>{{30, 6, 79, t.topTenHeading}}; }},
    {"top 10 with a league",
     [] {
       game::league.active = true;
       game::league.setting.league = "Snelle Typers";
       game::LoadScoreTable();
       game::ShowTopTenWithLeague();
       game::ResetLeague();
     },
     [](const GameTexts& t) {
       return std::vector<Placed>{{30, 6, 79, t.topTenHeading}, {2, 20, 54, t.leagueHint}};
     }},
    {"the league's top 10",
     [] {
       game::league.active = true;
       game::league.setting.league = "Snelle Typers";
       game::ShowLeagueTopTen();
       game::ResetLeague();
     },
     [](const GameTexts& t) {
       return std::vector<Placed>{{4, 6, 79, t.leagueTitle},
                                  {4, 7, 30, t.leagueHeads[0]},
                                  {31, 7, 62, t.leagueHeads[1]},
                                  {63, 7, 79, t.leagueHeads[2]}};
     }},
    {"count-down", [] { game::CountDown(); },
     [](const GameTexts&) { return std::vector<Placed>{}; }},
    {"game over",
     [] {
       game::gameState.WordRow = 8;
       game::gameState.Score = 42;
       game::GameOver();
     },
     [](const GameTexts&) { return std::vector<Placed>{}; }},
    {"farewell", [] { game::ShowFarewell(); },
     [](const GameTexts&) { return std::vector<Placed>{}; }},
    {"word file", [] { game::ShowWordFileProblem(); },
     [](const GameTexts& t) {
       return std::vector<Placed>{{12, 11, 79, t.noWords[0]}, {12, 13, 79, t.noWords[1]}};
     }},
};

class ScreensByLanguage : public GameTest {
 protected:
  // The screen drawn in a language over the title screen, with the test's fresh files.
  Shots Draw(const ScreenCase& screen, Language language) {
    game::SetGameLanguage(language);
    game::ResetGameState();
    game::ResetScoreTable();
    std::remove(PathOf("raptoets.sco").c_str());
    game::ShowTitleScreen();
    Shots s;
    s.before = Snap();
    bool shown = false;
    onWait = [&] {
      if (!shown) {
        s.shown = Snap();
        shown = true;
      }
      if (screen.answer) screen.answer();
    };
    screen.run();
    if (!shown) s.shown = Snap();
    s.after = Snap();
    onWait = nullptr;
    return s;
  }
};

// A cell as the eye sees it: a blank shows only its background.
bool LooksAlike(const bixo::platform::Cell& a, const bixo::platform::Cell& b) {
  auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; };
  if (blank(a.ch) && blank(b.ch)) return (a.attr >> 4) == (b.attr >> 4);
  return a.ch == b.ch && a.attr == b.attr;
}

// The English screen that a Dutch one stands for: wherever the Dutch screen shows one of its
// texts, the English text in the same colour instead, over what the English screen had there
// before; every other cell the Dutch screen's.
Screen EnglishFor(const Screen& dutch, const Screen& englishBefore, const std::vector<Placed>& nl,
                  const std::vector<Placed>& en) {
  Screen want = dutch;
  auto cell = [&](Screen& s, int col, int row) -> bixo::platform::Cell& {
    return s[size_t((row - 1) * bixo::platform::kScreenCols + (col - 1))];
  };
  for (size_t i = 0; i < nl.size(); ++i) {
    const Placed& d = nl[i];
    bool shows = true;
    for (size_t j = 0; j < d.text.size(); ++j)
      shows = shows && char(At(dutch, d.col + int(j), d.row).ch) == d.text[j];
    if (!shows) continue;
    const uint8_t colour = At(dutch, d.col, d.row).attr;
    for (size_t j = 0; j < d.text.size(); ++j)
      cell(want, d.col + int(j), d.row) = At(englishBefore, d.col + int(j), d.row);
    for (size_t j = 0; j < en[i].text.size(); ++j)
      cell(want, en[i].col + int(j), en[i].row) = bixo::platform::Cell{uint8_t(en[i].text[j]), colour};
  }
  return want;
}

// The cells where two screens differ, "col,row: got/attr instead of want/attr", a few.
std::string Differences(const Screen& got, const Screen& want, bool byEye) {
  std::string out;
  int shown = 0;
  for (int row = 1; row <= bixo::platform::kScreenRows; ++row)
    for (int col = 1; col <= bixo::platform::kScreenCols; ++col) {
      const auto& g = At(got, col, row);
      const auto& w = At(want, col, row);
      bool same = byEye ? LooksAlike(g, w) : g.ch == w.ch && g.attr == w.attr;
      if (same || ++shown > 8) continue;
      out += std::to_string(col) + "," + std::to_string(row) + ": " + std::to_string(g.ch) + "/" +
             std::to_string(g.attr) + " instead of " + std::to_string(w.ch) + "/" +
             std::to_string(w.attr) + "\n";
    }
  return out;
}

TEST_F(ScreensByLanguage, EnglishIsTheDutchLayoutCellForCell) {
  for (const ScreenCase& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const auto nl = screen.texts(game::TextsOf(Language::Dutch));
    const auto en = screen.texts(game::TextsOf(Language::English));
    ASSERT_EQ(nl.size(), en.size());
    const Shots dutch = Draw(screen, Language::Dutch);
    const Shots english = Draw(screen, Language::English);
    EXPECT_EQ(Differences(english.before, dutch.before, false), "");
    for (size_t i = 0; i < nl.size(); ++i) {
      // The Dutch text stands in its place byte for byte; the English one fits there.
      const Placed& d = nl[i];
      const Placed& e = en[i];
      EXPECT_EQ(e.col, d.col);
      EXPECT_FALSE(e.text.empty());
      EXPECT_LE(e.col + int(e.text.size()) - 1, e.lastCol) << e.text << " does not fit";
      std::string shown;
      for (size_t j = 0; j < d.text.size(); ++j) shown += char(At(dutch.shown, d.col + int(j), d.row).ch);
      EXPECT_EQ(shown, d.text);
    }
    // While it is shown, cell for cell in character and colour; what the screen leaves behind,
    // as the eye sees it (a longer text is blanked in its own colour).
    EXPECT_EQ(Differences(english.shown, EnglishFor(dutch.shown, english.before, nl, en), false),
              "");
    EXPECT_EQ(Differences(english.after, EnglishFor(dutch.after, english.before, nl, en), true),
              "");
  }
}

// The Dutch texts, as the game has always shown them.
TEST_F(ScreensByLanguage, TheDutchTableIsTheGamesOwnText) {
  const GameTexts& t = game::TextsOf(Language::Dutch);
  EXPECT_EQ(t.wordFile, "raptoets.dat");
  EXPECT_EQ(t.title, "RapToets 2000 V1.00");
  EXPECT_EQ(t.menu[0], "1. Start spel");
  EXPECT_EQ(t.menu[3], "4. Stoppen");
  EXPECT_EQ(t.info[2], "In het begin lijkt het makkelijk, maar dat lykt maar zo.");
  EXPECT_EQ(t.info[6], "Succes....");
  EXPECT_EQ(t.topTenHeading, "Naam                  Score");
  EXPECT_EQ(t.noWords[0], "Het woordenbestand raptoets.dat ontbreekt of is te kort.");
  // Dutch is what a session plays unless it is told otherwise.
  EXPECT_EQ(&game::Texts(), &t);
}

// A score table that cannot be read ends the game with a reason for the sysop, in the log's
// language whatever the caller plays.
TEST_F(ScreensByLanguage, TheScoreTableMessageIsTheSysopsInEveryLanguage) {
  std::string cause[2];
  for (Language language : {Language::Dutch, Language::English}) {
    game::SetGameLanguage(language);
    game::ResetScoreTable();
    bixo::door::core::Lib.EndCause.clear();
    WriteFile("raptoets.sco", "short");
    EXPECT_EQ(testenv::RunUntilHalt([] { game::LoadScoreTable(); }), 100);
    cause[int(language)] = bixo::door::core::Lib.EndCause;
  }
  EXPECT_NE(cause[0].find("is shorter than 440 bytes"), std::string::npos) << cause[0];
  EXPECT_EQ(cause[1], cause[0]);
}

}  // namespace
}  // namespace gametest
