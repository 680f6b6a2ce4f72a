// Whole games played with scripted keys on the fake clock: what the word does on the screen,
// how typed keys score, the bonus, the margin cut and the end of the game, the levels, and the
// score that ends up in raptoets.sco.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <vector>

#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "game/game_play.h"
#include "game/program_flow.h"
#include "game/score_table.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include "tests/game/game_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/test_env.h"

namespace gametest {
namespace {

using namespace std::literals;

using game::gameState;

// What the game showed at one wait: the word's column, the word, the score and its row's text.
struct Snap {
  int32_t column;
  std::string word;
  int32_t score;
  int32_t level;
  uint32_t cuts;    // CutCounter: tells apart two steps that draw the same at the margin
  std::string row;  // columns 1 to 80 of the word's row
  bool operator==(const Snap&) const = default;
};

// Records every change the waits of a game show.
struct Recorder {
  std::vector<Snap> snaps;
  void Take() {
    Snap s{gameState.WordColumn, gameState.CurrentWord, gameState.Score, gameState.Level,
           gameState.CutCounter, RowText(gameState.WordRow)};
    if (snaps.empty() || !(snaps.back() == s)) snaps.push_back(s);
  }
  // The words drawn at column col, in order (steps only: the word is not empty).
  std::vector<std::string> DrawnAt(int col) const {
    std::vector<std::string> out;
    for (const Snap& s : snaps)
      if (s.column == col && !s.word.empty()) out.push_back(s.row.substr(col - 1, s.word.size()));
    return out;
  }
};

class GamePlay : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game::ShowTitleScreen();
    bixo::door::console::DoorTextColor(11);
  }
  // Plays one game from the menu's state: Score 0, Level 1.
  void Play() {
    gameState.Score = 0;
    gameState.Level = 1;
    EXPECT_EQ(testenv::RunUntilHalt(game::PlayGame), -1);
  }
};

TEST_F(GamePlay, WordSlidesInMovesLeftAndIsCutAtTheMarginUntilTheGameEnds) {
  WriteWords({"kattenbak"});
  Recorder rec;
  onWait = [&] { rec.Take(); };
  Play();

  ASSERT_GE(rec.snaps.size(), 10u);
  // Slide-in: the first i letters stand at column 80 - i, ending at column 79; the frame stays.
  for (int i = 1; i <= 9; ++i) {
    const Snap& s = rec.snaps[i - 1];
    EXPECT_EQ(s.column, 80 - i);
    EXPECT_EQ(s.row.substr(80 - i - 1, i), std::string("KATTENBAK").substr(0, i)) << i;
    EXPECT_EQ(uint8_t(s.row[79]), 186);
  }
  // Then the whole word steps left from column 70, the row cleared behind it, edge redrawn.
  const Snap& first = rec.snaps[9];
  EXPECT_EQ(first.column, 70);
  EXPECT_EQ(first.row.substr(69, 10), "KATTENBAK ");
  EXPECT_EQ(uint8_t(first.row[79]), 186);
  EXPECT_EQ(AttrAt(80, gameState.WordRow), 0x0C);
  for (int col = 70; col >= 3; --col)
    EXPECT_EQ(rec.DrawnAt(col), std::vector<std::string>{"KATTENBAK"}) << col;
  // At the margin: whole for two steps, then 1, 2, 3 ... letters off the front.
  EXPECT_EQ(rec.DrawnAt(2),
            (std::vector<std::string>{"KATTENBAK", "KATTENBAK", "ATTENBAK", "TENBAK", "BAK"}));
  EXPECT_EQ(gameState.CutCounter, 6u);

  // Game over: the row is empty between its two frame edges, the banner has been blanked.
  std::string row = RowText(gameState.WordRow);
  EXPECT_EQ(uint8_t(row[0]), 186);
  EXPECT_EQ(uint8_t(row[79]), 186);
  EXPECT_EQ(row.substr(1, 78), std::string(78, ' '));
  for (int r = 10; r <= 13; ++r) EXPECT_EQ(RowText(r, 7, 74), std::string(68, ' ')) << r;
  // A game of 0 points in a new table takes place 10.
  game::LoadScoreTable();
  EXPECT_EQ(game::ScoreName(10), "Jan Jansen");
  EXPECT_EQ(game::ScoreValue(10), 0);
  EXPECT_EQ(game::ScoreName(1), "");
}

TEST_F(GamePlay, TheBannerStandsForTwoAndAHalfSecondsInLightCyan) {
  WriteWords({"kat"});
  const char* drawing[4] = {
      "_#####_._#####_._######_._######....._#####_.##...##._######.######_",
      "##..___.##___##.##.##.##.##____......##...##.##...##.##____..##...##",
      "##...##.##^^^##.##.##.##.##^^^^......##...##.##_._##.##^^^^..######.",
      "^#####^.##...##.##.##.##.^######.....^#####^..^###^..^######.##..^##"};
  std::vector<uint32_t> bannerTicks;
  onWait = [&] {
    if (RowText(10, 7, 14) == "\xDC\xDB\xDB\xDB\xDB\xDB\xDC ") {
      bannerTicks.push_back(bixo::platform::BiosTicks());
      for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(RowText(10 + r, 7, 74), Blocks(drawing[r])) << "row " << 10 + r;
        for (int col = 7; col <= 74; ++col) EXPECT_EQ(AttrAt(col, 10 + r), 0x0B) << col;
      }
      // Beside it the playfield is untouched.
      EXPECT_EQ(CharAt(6, 10), ' ');
      EXPECT_EQ(CharAt(75, 13), ' ');
    }
  };
  Play();
  // DoorDelay(2500) waits (2500 + 27) / 55 = 45 ticks, one wait per tick.
  EXPECT_EQ(bannerTicks.size(), 45u);
}

TEST_F(GamePlay, EveryGameOfTheRunCutsTheWordAtTheMarginTheSameWay) {
  WriteWords({"kattenbak"});
  for (int game = 1; game <= 3; ++game) {
    Recorder rec;
    onWait = [&] { rec.Take(); };
    Play();
    // Whole for two steps, then 1, 2, 3 letters off the front: a later game is no harsher.
    EXPECT_EQ(rec.DrawnAt(2),
              (std::vector<std::string>{"KATTENBAK", "KATTENBAK", "ATTENBAK", "TENBAK", "BAK"}))
        << "game " << game;
    EXPECT_EQ(gameState.CutCounter, 6u) << "game " << game;
  }
}

TEST_F(GamePlay, AWordCutAtTheMarginCanStillBeTyped) {
  WriteWords({"kattenbak"});
  // In a later game too: after a first game, the next word stays whole at its first margin
  // steps, so its letters can be typed there.
  Play();
  bool typed = false;
  onWait = [&] {
    if (!typed && gameState.WordColumn == 2 && gameState.CutCounter == 1) {
      Type("kattenbak");
      typed = true;
    }
  };
  Play();
  EXPECT_TRUE(typed);
  EXPECT_EQ(gameState.Score, 9);  // every letter, and no bonus at the margin
}

struct KeysCase {
  const char* name;
  std::string_view word;
  std::string_view keys;  // typed before the word has slid in
  int32_t score;          // at the end of the game
  bool finished;          // the word was typed to its end
};

class TypedKeys : public GamePlay, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(TypedKeys, ScoreAndTheWordStandingStill) {
  const KeysCase& c = GetParam();
  WriteWords({c.word});
  Type(c.keys);
  int32_t finishedAt = -1;
  std::vector<int32_t> bonusScores;
  int32_t typedScore = -1;
  onWait = [&] {
    // The bonus runs while the finished word's column is still right of the margin.
    if (gameState.CurrentWord.empty() && gameState.Score > 0 && gameState.WordColumn > 2) {
      if (finishedAt < 0) {
        finishedAt = gameState.WordColumn;
        typedScore = gameState.Score - 1;
      }
      if (bonusScores.empty() || bonusScores.back() != gameState.Score)
        bonusScores.push_back(gameState.Score);
    }
  };
  Play();
  EXPECT_EQ(gameState.Score, c.score);
  if (c.finished) {
    // Every waiting key, right or wrong, kept the word where the slide-in left it.
    EXPECT_EQ(finishedAt, int32_t(79 - c.word.size()));
    std::vector<int32_t> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back(typedScore + i);
    EXPECT_EQ(bonusScores, expected);
  } else {
    EXPECT_EQ(finishedAt, -1);
  }
  game::LoadScoreTable();
  EXPECT_EQ(game::ScoreValue(1), c.score);
  EXPECT_EQ(game::ScoreName(1), "Jan Jansen");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedKeys,
    ::testing::Values(
        KeysCase{"RightLetters", "kat", "kat", 13, true},
        KeysCase{"WrongKeysCostNothing", "kat", "kxqa9t", 13, true},
        KeysCase{"CaseDoesNotMatterForAToZ", "KaT", "kAt", 13, true},
        KeysCase{"AnExtendedKeyIsTwoWrongKeys", "kat", "k\0Hat"sv, 13, true},
        KeysCase{"AccentedLettersMatchExactly", "caf\x82", "CAF\x82", 14, true},
        KeysCase{"AnAccentedLetterHasNoUpperCase", "caf\x82", "caf\x90", 3, false},
        KeysCase{"APartOfTheWordScoresItsLetters", "paard", "pa", 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MarginCase {
  const char* name;
  int32_t typeWhileAt;  // the keys come during the step drawn at this column
  int32_t finishedAt;
  int32_t score;
};

class TypedAtTheMargin : public GamePlay, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(TypedAtTheMargin, BonusOnlyBeforeTheMargin) {
  const MarginCase& c = GetParam();
  WriteWords({"kat"});
  bool typed = false;
  int32_t finishedAt = -1;
  int wordsAfter = 0;
  onWait = [&] {
    if (!typed && gameState.WordColumn == c.typeWhileAt && gameState.CurrentWord == "KAT") {
      Type("kat");
      typed = true;
    }
    if (typed && finishedAt < 0 && gameState.CurrentWord.empty()) finishedAt = gameState.WordColumn;
    if (finishedAt >= 0 && !gameState.CurrentWord.empty()) ++wordsAfter;
  };
  Play();
  EXPECT_EQ(finishedAt, c.finishedAt);
  EXPECT_EQ(gameState.Score, c.score);
  // Finished at the margin, the word earns nothing and the game ends at the next step.
  if (c.finishedAt == 2) EXPECT_EQ(wordsAfter, 0);
  else EXPECT_GT(wordsAfter, 0);
}

INSTANTIATE_TEST_SUITE_P(Columns, TypedAtTheMargin,
                         ::testing::Values(MarginCase{"ColumnThreeEarnsTheBonus", 4, 3, 13},
                                           MarginCase{"ColumnTwoEarnsNoBonus", 3, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GamePlay, AnEmptyLineEndsTheGameAtOnceUnlessAKeyWaits) {
  WriteWordFile("KOP\r\n\r\nSTAART\r\n");
  Play();
  EXPECT_EQ(gameState.Score, 0);

  // A waiting key finishes the empty word: ten bonus points, then the next empty word ends it.
  Type("x");
  Play();
  EXPECT_EQ(gameState.Score, 10);
}

struct SpeedCase {
  int32_t score;
  int32_t level;
  uint32_t stepDelay;
};

TEST(SpeedTable, LevelAndStepDelayAtEachThreshold) {
  const SpeedCase cases[] = {
      {0, 1, 350},     {99, 7, 75},     {100, 2, 300},   {199, 2, 300},   {200, 3, 250},
      {300, 4, 200},   {400, 5, 150},   {500, 6, 100},   {600, 7, 75},    {700, 8, 65},
      {800, 9, 55},    {900, 10, 45},   {1000, 11, 35},  {1099, 11, 35},  {1100, 12, 25},
      {1200, 13, 15},  {1299, 13, 15},  {1300, 14, 5},   {99999, 14, 5},
  };
  for (const SpeedCase& c : cases) {
    game::ResetGameState();
    // Level 7 stands for whatever the game had before: 1 to 99 points leave it as it is.
    gameState.Level = 7;
    gameState.StepDelay = 75;
    gameState.Score = c.score;
    game::ApplySpeedTable();
    EXPECT_EQ(gameState.Level, c.level) << c.score;
    EXPECT_EQ(gameState.StepDelay, c.stepDelay) << c.score;
  }
}

TEST_F(GamePlay, ALongGameClimbsEveryLevelAndShowsIt) {
  WriteWords({"kat"});
  // 101 words of 3 letters and a bonus each: 1313 points.
  std::string keys;
  for (int i = 0; i < 101; ++i) keys += "kat";
  Type(keys);
  std::vector<std::pair<int32_t, int32_t>> levelAtScore;  // first score shown at each level
  onWait = [&] {
    if (levelAtScore.empty() || levelAtScore.back().second != gameState.Level)
      levelAtScore.push_back({gameState.Score, gameState.Level});
  };
  Play();
  EXPECT_EQ(gameState.Score, 1313);
  // Words start at multiples of 13 points; the level changes at the first word past a threshold
  // and is first seen during its slide-in. From level 12 on the steps do not wait, so the first
  // wait of such a word is its bonus, after the three letters and the first bonus point.
  std::vector<std::pair<int32_t, int32_t>> expected = {
      {0, 1},    {104, 2},  {208, 3},  {312, 4},   {403, 5},    {507, 6},    {611, 7},
      {702, 8},  {806, 9},  {910, 10}, {1001, 11}, {1109, 12},  {1213, 13},  {1304, 14}};
  EXPECT_EQ(levelAtScore, expected);
  EXPECT_EQ(gameState.Level, 14);
  EXPECT_EQ(RowText(21, 64, 66), "14 ");
  EXPECT_EQ(RowText(22, 64, 68), "1313 ");
  EXPECT_EQ(AttrAt(64, 21), 0x1E);
}

// What a missing or short word file does: a message in the playfield, and no game.
class NoWords : public GamePlay, public ::testing::WithParamInterface<const char*> {
 protected:
  void Make(std::string_view which) {
    if (which == "Missing") return;
    if (which == "Directory") {
      ASSERT_EQ(mkdir(PathOf("raptoets.dat").c_str(), 0755), 0);
    } else if (which == "Empty") {
      WriteWordFile("");
    } else if (which == "OneLine") {
      WriteWordFile("KOP\r\n");
    } else if (which == "OneLineBeforeCtrlZ") {
      WriteWordFile("KOP\r\n\x1A" "kat\r\nEINDE\r\n");
    } else if (which == "TwoLines") {
      // The first and the last line are never played, so two lines hold no word.
      WriteWordFile("KOP\r\nkat\r\n");
    } else if (which == "TwoLinesNoLineEnd") {
      WriteWordFile("KOP\r\nkat");
    } else if (which == "TwoLinesBeforeCtrlZ") {
      WriteWordFile("KOP\r\nkat\r\n\x1A" "hond\r\nEINDE\r\n");
    }
  }
};

TEST_P(NoWords, AMessageAndBackWithoutAGame) {
  Make(GetParam());
  bool shown = false;
  onWait = [&] {
    if (RowText(11, 12, 67) == "Het woordenbestand raptoets.dat ontbreekt of is te kort.") {
      shown = true;
      EXPECT_EQ(AttrAt(12, 11), 0x0C);
      EXPECT_EQ(RowText(13, 12, 54), "Zonder woorden kan er niet gespeeld worden.");
    }
  };
  Play();
  EXPECT_TRUE(shown);
  EXPECT_EQ(RowText(11, 2, 79), std::string(78, ' '));
  EXPECT_EQ(RowText(13, 2, 79), std::string(78, ' '));
  EXPECT_EQ(gameState.Score, 0);
  EXPECT_FALSE(bixo::platform::FileExists(PathOf("raptoets.sco")));
}

INSTANTIATE_TEST_SUITE_P(WordFile, NoWords,
                         ::testing::Values("Missing", "Directory", "Empty", "OneLine",
                                           "OneLineBeforeCtrlZ", "TwoLines", "TwoLinesNoLineEnd",
                                           "TwoLinesBeforeCtrlZ"),
    [](const auto& info) { return std::string(info.param); });

// Three lines are enough: the middle one is played, every time.
TEST_F(GamePlay, OfThreeLinesTheMiddleOneIsPlayed) {
  WriteWordFile("KOP\r\nkat\r\nEINDE");
  std::set<std::string> words;
  onWait = [&] {
    if (gameState.WordColumn == 79) words.insert(gameState.CurrentWord);  // a new word
  };
  Type("kat");
  Play();
  EXPECT_EQ(words, std::set<std::string>{"KAT"});
  EXPECT_EQ(gameState.Score, 13);  // the first word typed with its bonus, the second lost
}

// A list longer than the 16-bit draw: only its first lines are played (here all "kat", the
// rest "hond"), and the log says which, once however many words come.
TEST_F(GamePlay, OfAListPastTheDrawOnlyTheLinesItReachesArePlayedAndTheLogSaysSo) {
  bixo::door::core::WritableRaConfig().SetLogFileName(PathOf("RA.LOG"));
  std::string list = "KOP\r\n";
  for (int32_t line = 2; line < 70000; ++line) list += line <= 4463 ? "kat\r\n" : "hond\r\n";
  WriteWordFile(list + "EINDE\r\n");
  std::set<std::string> words;
  onWait = [&] {
    if (gameState.WordColumn == 79) words.insert(gameState.CurrentWord);  // a new word
  };
  Type("katkatkat");
  Play();
  EXPECT_EQ(words, std::set<std::string>{"KAT"});
  const std::string log = ReadFile("RA.LOG");
  const std::string said = "Word list " + PathOf("raptoets.dat") +
                           " has 70000 lines, more than the 16-bit draw reaches: only lines 2 to "
                           "4463 are played";
  EXPECT_NE(log.find(said), std::string::npos) << log;
  EXPECT_EQ(log.find(said), log.rfind(said)) << log;
}

TEST_F(GamePlay, AWordFileThatGoesAwayMidGameEndsItWithTheScoreKept) {
  WriteWords({"kat"});
  Type("kat");
  bool removed = false;
  onWait = [&] {
    if (!removed && gameState.Score == 13) {
      bixo::platform::DeleteFile(PathOf("raptoets.dat"));
      removed = true;
    }
  };
  Play();
  EXPECT_EQ(gameState.Score, 13);
  game::LoadScoreTable();
  EXPECT_EQ(game::ScoreValue(1), 13);
}

}  // namespace
}  // namespace gametest
