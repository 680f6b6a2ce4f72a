// The language a session plays: the sysop's setting (RAPTOETS_LANG, or its bixoopt word), the
// caller's language at the BBS when the setting says "caller", Dutch otherwise; and the word
// list of that language, with one top 10 for all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "door/core/library_state_internal.h"
#include "door/session/door_lifecycle_internal.h"
#include "game/game_files.h"
#include "game/game_language.h"
#include "game/game_play.h"
#include "game/game_texts.h"
#include "game/program_flow.h"
#include "game/score_table.h"
#include "game/word_list.h"
#include "tests/game/game_fixture.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/test_env.h"

namespace gametest {
namespace {

using game::Language;

// One row of the table below. A row that names no problem expects ChooseLanguage to leave that
// text empty, since the field defaults to false.
struct ChoiceCase {
  const char* what;
  game::LanguageInputs in;
  Language want;
  bool problem = false;
};

// A RemoteAccess caller whose language record is (name, .RAL file).
game::LanguageInputs Caller(const char* setting, const char* name, const char* ral,
                            uint8_t number = 1) {
  // The options field stays at its default here, so the outcome depends on the setting and the
  // caller alone. A number of 0 stands for a caller without a usable language: the table pairs it
  // with ENGLISH.RAL and still expects Dutch.
  game::LanguageInputs in;
  in.setting = setting;
  in.remoteAccess = true;
  in.languageNumber = number;
  in.languageName = name;
  in.ralFile = ral;
  return in;
}

game::LanguageInputs Options(const char* setting, const char* options) {
  // The caller is English on purpose. With an empty setting the caller's language is not
  // consulted, so an English result has to come from the options word, and XRAPTOETS_LANG=EN has
  // to end in Dutch.
  game::LanguageInputs in = Caller(setting, "English", "ENGLISH.RAL");
  in.options = options;
  return in;
}

TEST(LanguageChoice, SettingThenBixooptThenDutch) {
  // A session without RemoteAccess has no language record to go by, so "caller" gives Dutch here.
  // The "en" row changes a copy of these inputs, which shows that a fixed language needs no
  // record.
  game::LanguageInputs door32 = Caller("caller", "Default", "");
  door32.remoteAccess = false;
  // A blank variable counts as not set and raises no problem. An empty value after RAPTOETS_LANG=
  // in the options is a fault: it also gives Dutch, but with a problem text.
  const ChoiceCase cases[] = {
      {"nothing set: Dutch for an English caller", Caller("", "English", "ENGLISH.RAL"),
       Language::Dutch},
      {"blanks only count as not set", Caller("  ", "English", "ENGLISH.RAL"), Language::Dutch},
      {"en", Caller("en", "Nederlands", "NEDERLND.RAL"), Language::English},
      {"EN, blanks around it", Caller(" EN ", "Nederlands", "NEDERLND.RAL"), Language::English},
      {"nl for an English caller", Caller("nl", "English", "ENGLISH.RAL"), Language::Dutch},
      {"caller, English by name", Caller("caller", "English", "C:\\RA\\UK.RAL"),
       Language::English},
      {"caller, English by the .RAL file", Caller("Caller", "UK", "/srv/ra/english.ral"),
       Language::English},
      {"caller, the Dutch word for English", Caller("caller", "Engels", "ENG.RAL"),
       Language::English},
      {"caller, Dutch", Caller("caller", "Nederlands", "NEDERLND.RAL"), Language::Dutch},
      {"caller, another language plays Dutch", Caller("caller", "Deutsch", "DEUTSCH.RAL"),
       Language::Dutch},
      {"caller, a directory that says English does not count",
       Caller("caller", "Deutsch", "C:\\ENGLISH\\DEUTSCH.RAL"), Language::Dutch},
      {"caller, no language of the BBS could be used",
       Caller("caller", "Default", "ENGLISH.RAL", 0), Language::Dutch},
      {"caller in a DOOR32.SYS session", door32, Language::Dutch},
      {"en in a DOOR32.SYS session", [&] {
         game::LanguageInputs in = door32;
         in.setting = "en";
         return in;
       }(),
       Language::English},
      {"bixoopt word", Options("", "NORA RAPTOETS_LANG=EN"), Language::English},
      {"bixoopt word between commas", Options("", "X,RAPTOETS_LANG=CALLER,Y"),
       Language::English},
      {"bixoopt word in lower case", Options("", "raptoets_lang=en"), Language::English},
      {"the variable wins over bixoopt", Options("nl", "RAPTOETS_LANG=EN"), Language::Dutch},
      {"a word that only ends in the name", Options("", "XRAPTOETS_LANG=EN"), Language::Dutch},
      {"an unknown value plays Dutch", Caller("fr", "English", "ENGLISH.RAL"), Language::Dutch,
       true},
      {"an empty bixoopt value", Options("", "RAPTOETS_LANG="), Language::Dutch, true},
  };
  for (const ChoiceCase& c : cases) {
    game::LanguageChoice got = game::ChooseLanguage(c.in);
    EXPECT_EQ(got.language, c.want) << c.what;
    // Only the presence of a problem is compared here; the next test pins its exact wording.
    EXPECT_EQ(!got.problem.empty(), c.problem) << c.what << ": " << got.problem;
  }
}

TEST(LanguageChoice, AnUnknownValueIsShownHarmlessInTheProblem) {
  // The value starts with eight characters: ESC, "[2J", "fr", CR and LF. Twelve of the x's then
  // fill the limit of 20. ESC, CR and LF each turn into one '?', so the replacement does not
  // change the length.
  game::LanguageChoice got =
      game::ChooseLanguage(Caller("\x1b[2Jfr\r\nxxxxxxxxxxxxxxxxxxxxxxxxxxx", "", ""));
  EXPECT_EQ(got.problem.find('\x1b'), std::string::npos) << got.problem;
  EXPECT_EQ(got.problem.find('\n'), std::string::npos) << got.problem;
  // The first 20 characters of the value.
  EXPECT_EQ(got.problem,
            "RAPTOETS_LANG=?[2Jfr??xxxxxxxxxxxx is not nl, en or caller: the game plays Dutch");
}

// A word list of one word between the title and the end line.
std::string OneWord(const char* word) {
  // With a single playable word a pick can have only one result, so a test can name the word it
  // expects.
  return std::string("TITLE\r\n") + word + "\r\nEND\r\n";
}

class WordListByLanguage : public GameTest {};

TEST_F(WordListByLanguage, EachLanguagePlaysItsOwnListToOneTopTen) {
  WriteFile("raptoets.dat", OneWord("kat"));
  WriteFile("raptoets-en.dat", OneWord("dog"));
  // The words are in lower case in the files and come back as KAT and DOG. The score directory is
  // checked on each pass, because a directory per language would split the top 10.
  for (Language language : {Language::Dutch, Language::English}) {
    game::SetGameLanguage(language);
    ASSERT_TRUE(game::PickWord());
    EXPECT_EQ(game::gameState.CurrentWord, language == Language::English ? "DOG" : "KAT");
    EXPECT_EQ(game::ScoreDir(), dir + "/");
  }
  // The loop ends on English, so that is the language still in force here.
  EXPECT_EQ(game::WordListFile(), PathOf("raptoets-en.dat"));
}

// The English list missing: an English session says so in English and plays nothing; the
// Dutch list is no stand-in for it.
TEST_F(WordListByLanguage, AnEnglishSessionWithoutItsListSaysWhichFileIsMissing) {
  // Only the Dutch list exists, so a fallback to it would make WordFileUsable true and fail the
  // next check.
  WriteFile("raptoets.dat", OneWord("kat"));
  game::SetGameLanguage(Language::English);
  EXPECT_FALSE(game::WordFileUsable());
  // The key is queued before the menu runs, so the menu finds the request for a game waiting.
  Type("1");
  bool told = false;
  onWait = [&] {
    // Columns 12 to 65 are both included: 54 characters, the exact length of the message. The "4"
    // that leaves the menu is typed only after this match, and told keeps it from being typed
    // again at later waits.
    if (!told && RowText(11, 12, 65) == "The word file raptoets-en.dat is missing or too short.") {
      told = true;
      Type("4");
    }
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::MenuLoop), 0);
  EXPECT_TRUE(told);
}

// An environment variable set (nullptr: unset) for one test, as it was afterwards.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because a later change to the environment may
    // invalidate the pointer that getenv returned.
    if (const char* v = std::getenv(name)) old_ = v;
    // An empty string sets the variable to nothing, which is not the same as nullptr, which
    // removes it.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Being a destructor, this also restores the variable when a failed ASSERT leaves the test
  // early.
  ~EnvSetting() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  // No value means the variable did not exist, so the destructor removes it instead of setting it
  // to an empty string.
  std::optional<std::string> old_;
};

struct StartCase {
  // Also the last part of the test's name, so it must be unique and hold only letters, digits or
  // underscores, as GoogleTest requires.
  const char* what;
  const char* setting;     // RAPTOETS_LANG, nullptr: not set
  const char* options;     // bixoopt
  uint8_t languageNumber;  // the caller's, in EXITINFO.BBS
  const char* menu;        // the first menu item shown
};

// GameTest brings the screen and key helpers, WithParamInterface brings GetParam. The TEST_P body
// runs only for the values in the INSTANTIATE_TEST_SUITE_P below.
class LanguageAtStart : public GameTest, public ::testing::WithParamInterface<StartCase> {};

// The whole start in a RemoteAccess tree whose LANGUAGE.RA has English (1), Nederlands (2) and
// Engels (3), each with its .RAL file: the menu comes in the chosen language.
TEST_P(LanguageAtStart, TheMenuSpeaksTheChosenLanguage) {
  const StartCase& c = GetParam();
  testenv::BbsTree bbs;
  // The layout has to be complete before Write turns it into files. The order of the two push_back
  // calls gives the languages their numbers, 2 and 3.
  bbs.layout.languageNumber = c.languageNumber;
  bbs.layout.languages.push_back({"Nederlands", bbs.dir + "NEDERLND.RAL", ""});
  bbs.layout.languages.push_back({"Engels", bbs.dir + "ENGELS.RAL", ""});
  bbs.Write();
  // Both files get the English file's contents, so only the language's name and file name can tell
  // the three apart.
  bbs.Put("NEDERLND.RAL", bbs.Read("ENGLISH.RAL"));
  bbs.Put("ENGELS.RAL", bbs.Read("ENGLISH.RAL"));
  EnvSetting setting("RAPTOETS_LANG", c.setting);
  // The rows without options set bixoopt to an empty string, so a value from the environment of
  // the test run cannot decide the result.
  EnvSetting options("bixoopt", c.options);
  testenv::ResetDoor();
  WatchWaits();
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  // Only the Dutch list is written, also for the English rows: they read the menu's text and quit
  // without starting a game.
  std::ofstream(bixo::door::core::Lib.ProgramDir + "raptoets.dat", std::ios::binary) << OneWord("kat");
  std::string menu;
  onWait = [&] {
    // CharAt takes the column first and RowText the row first, so both look at row 21 from column
    // 2. Waits before the menu is drawn are passed over, and once menu is filled no second "4" is
    // typed.
    if (!menu.empty() || CharAt(2, 21) != '1') return;
    menu = RowText(21, 2, 14);
    Type("4");
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::RunRapToets), 0);
  EXPECT_EQ(menu, c.menu);
}

// The generator at the end turns each row's what into the test's name, so a failure shows which
// setting it belongs to.
INSTANTIATE_TEST_SUITE_P(
    Settings, LanguageAtStart,
    ::testing::Values(
        StartCase{"NotSetEnglishCaller", nullptr, "", 1, "1. Start spel"},
        StartCase{"EnDutchCaller", "en", "", 2, "1. Start game"},
        StartCase{"CallerEnglish", "caller", "", 1, "1. Start game"},
        StartCase{"CallerNederlands", "caller", "", 2, "1. Start spel"},
        StartCase{"CallerEngels", "caller", "", 3, "1. Start game"},
        // A language that LANGUAGE.RA does not have: the door's prompts and the game take
        // language 1, English here.
        StartCase{"CallerUnknownNumber", "caller", "", 9, "1. Start game"},
        StartCase{"BixooptWord", nullptr, "RAPTOETS_LANG=EN", 2, "1. Start game"},
        StartCase{"VariableOverBixoopt", "nl", "RAPTOETS_LANG=EN", 1, "1. Start spel"}),
    [](const auto& info) { return std::string(info.param.what); });

class UnknownSetting : public GameTest {};

TEST_F(UnknownSetting, IsLoggedAndPlaysDutch) {
  testenv::BbsTree bbs;
  bbs.Write();
  // The variable must be set before the program starts, since the setting is read, and the problem
  // logged, during that start.
  EnvSetting setting("RAPTOETS_LANG", "fr");
  testenv::ResetDoor();
  WatchWaits();
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  std::string menu;
  onWait = [&] {
    if (!menu.empty() || CharAt(2, 21) != '1') return;
    menu = RowText(21, 2, 14);
    Type("4");
  };
  // The whole program runs rather than MenuLoop alone, so the choice of language and its log line
  // are part of the test.
  EXPECT_EQ(testenv::RunUntilHalt(game::RunRapToets), 0);
  EXPECT_EQ(menu, "1. Start spel");
  // Only a part of the message is searched for, so whatever else the log puts on the line does not
  // matter.
  EXPECT_NE(bbs.ReadText("RA.LOG").find("RAPTOETS_LANG=fr is not nl, en or caller"),
            std::string::npos)
      << bbs.ReadText("RA.LOG");
}

}  // namespace
}  // namespace gametest
