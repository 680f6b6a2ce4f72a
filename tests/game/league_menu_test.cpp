// The league's top 10 from the menu: with a league set, its hint stands under the playfield
// while the menu runs, and its key (C, L in English) shows the league's best ten from the menu
// as well as during the local top 10's two and a half seconds.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <bixo/door/session/door_log.h>
#include <bixo/platform/clock.h>
#include "game/game_texts.h"
#include "game/league.h"
#include "game/program_flow.h"
#include "tests/game/game_fixture.h"
#include "tests/support/test_env.h"
#include "door/session/door_log_internal.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

class LeagueAtTheMenu : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteWords({"AB"});
    for (const char* d : {"outbound", "inbound"}) fs::create_directory(PathOf(d));
    bixo::door::session::SetOwnLogFile(PathOf("door.log"));
    WriteFile("league.cfg", "league Snelle Typers\naddress 2:280/1\nboard De Zolder\n"
                            "member 2:280/2\noutbound " + PathOf("outbound") + "\ninbound " +
                                PathOf("inbound") + "\n");
    setenv("RAPTOETS_LEAGUE", PathOf("league.cfg").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("RAPTOETS_LEAGUE");
    game::ResetLeague();
    game::ResetGameLanguage();
    bixo::door::session::SetOwnLogFile("");
    GameTest::TearDown();
  }
};

struct MenuCase {
  const char* name;
  game::Language language;
  const char* key;
  const char* hint;
  const char* title;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class LeagueKeyAtTheMenu : public LeagueAtTheMenu, public ::testing::WithParamInterface<MenuCase> {};

// The key typed five seconds into the menu, long after the local top 10 would have let it go.
TEST_P(LeagueKeyAtTheMenu, ShowsTheLeaguesTopTenWithTheHintStandingMeanwhile) {
  const MenuCase& c = GetParam();
  game::SetGameLanguage(c.language);
  game::StartLeague();
  const uint32_t start = bixo::platform::BiosTicks();
  std::string hintAtKey;
  bool league = false, typed = false, quit = false;
  onWait = [&] {
    const uint32_t ticks = bixo::platform::BiosTicks() - start;
    if (!typed && ticks >= 91) {
      hintAtKey = RowText(20, 2, 1 + int(std::string(c.hint).size()));
      Type(c.key);
      typed = true;
    }
    league = league || RowText(6).find(c.title) != std::string::npos;
    if (!quit && (league || ticks >= 20 * 18)) {
      Type("4");
      quit = true;
    }
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  EXPECT_EQ(hintAtKey, c.hint);
  EXPECT_TRUE(league) << "no league top 10 after " << c.key << " at the menu";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LeagueKeyAtTheMenu,
    ::testing::Values(MenuCase{"Dutch", game::Language::Dutch, "c",
                               "C: de top 10 van de competitie", "Top 10 van de competitie"},
                      MenuCase{"English", game::Language::English, "L",
                               "L: the league's top 10", "The top 10 of the league"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a league the letter is one of the menu's other keys: nothing is shown for it and
// no hint stands under the playfield.
TEST_F(LeagueAtTheMenu, WithoutALeagueTheKeyShowsNothing) {
  unsetenv("RAPTOETS_LEAGUE");
  game::StartLeague();
  const uint32_t start = bixo::platform::BiosTicks();
  bool shown = false, typed = false, quit = false;
  onWait = [&] {
    const uint32_t ticks = bixo::platform::BiosTicks() - start;
    shown = shown || RowText(20).find("competitie") != std::string::npos ||
            RowText(6).find("competitie") != std::string::npos;
    if (!typed && ticks >= 91) {
      Type("c");
      typed = true;
    }
    if (!quit && ticks >= 10 * 18) {
      Type("4");
      quit = true;
    }
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace gametest
