// raptoets.dat: the DOS text-file rules for lines, the choice of a line (never the first or the
// last, line 2 twice as often), and the word list that ships with the game.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/clock_internal.h"
#include "game/game_play.h"
#include "game/word_list.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/platform/clock.h>
#include "tests/game/game_fixture.h"
#include "tests/support/tree_paths.h"

namespace gametest {
namespace {

using namespace std::literals;
using game::gameState;

struct LinesCase {
  const char* name;
  std::string_view bytes;
  std::vector<std::string> lines;  // line 1, 2, ... as the game reads them
};

class WordLines : public GameTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(WordLines, CountAndRead) {
  const LinesCase& c = GetParam();
  WriteWordFile(c.bytes);
  int32_t n = -1;
  ASSERT_TRUE(game::CountWordLines(n));
  EXPECT_EQ(n, int32_t(c.lines.size()));
  for (size_t k = 0; k < c.lines.size(); ++k) {
    std::string line = "?";
    ASSERT_TRUE(game::ReadWordLine(int32_t(k + 1), line));
    EXPECT_EQ(line, c.lines[k]) << k + 1;
  }
  // Past the end of the data a line reads as empty.
  std::string past = "?";
  ASSERT_TRUE(game::ReadWordLine(int32_t(c.lines.size() + 1), past));
  EXPECT_EQ(past, "");
}

INSTANTIATE_TEST_SUITE_P(
    Dos, WordLines,
    ::testing::Values(
        LinesCase{"CrLf", "aap\r\nnoot\r\nmies\r\n", {"aap", "noot", "mies"}},
        LinesCase{"NoLineEndAtTheEnd", "aap\r\nnoot\r\nmies", {"aap", "noot", "mies"}},
        LinesCase{"CrAlone", "aap\rnoot\rmies\r", {"aap", "noot", "mies"}},
        LinesCase{"LfAloneEndsALine", "aap\nnoot\r\nmies\r\n", {"aap", "noot", "mies"}},
        LinesCase{"LfOnly", "aap\nnoot\n\nmies", {"aap", "noot", "", "mies"}},
        LinesCase{"LfCrIsTwoLineEnds", "aap\n\rnoot\n", {"aap", "", "noot"}},
        LinesCase{"CrCrLfIsAnEmptyLine", "aap\r\r\nnoot", {"aap", "", "noot"}},
        LinesCase{"EmptyLines", "\r\n\r\nmies\r\n", {"", "", "mies"}},
        LinesCase{"CtrlZEndsTheData", "aap\r\nnoot\r\n\x1Amies\r\n", {"aap", "noot"}},
        LinesCase{"CtrlZInALine", "aap\r\nno\x1Aot\r\nmies\r\n", {"aap", "no"}},
        LinesCase{"Empty", "", {}},
        LinesCase{"OnlyTheFirst25Characters",
                  "abcdefghijklmnopqrstuvwxyz0123456789\r\nkort\r\n",
                  {"abcdefghijklmnopqrstuvwxy", "kort"}},
        LinesCase{"NulAndHighBytesAreCharacters", "a\0b\r\n\x82\xFF\r\n"sv, {"a\0b"s, "\x82\xFF"}},
        // A file of well-formed UTF-8 with letters outside ASCII is read as UTF-8, letters
        // counted as letters; one stray byte anywhere leaves the whole file CP437.
        LinesCase{"Utf8LettersBecomeCp437", "woorden\ncaf\xC3\xA9\nna\xC3\xAF" "ef\n\xC3\x85r\n",
                  {"woorden", "caf\x82", "na\x8B" "ef", "\x8Fr"}},
        LinesCase{"Utf8ByteOrderMarkLeftOut", "\xEF\xBB\xBFwoorden\r\n\xC3\xA9\xC3\xA9n\r\n",
                  {"woorden", "\x82\x82n"}},
        LinesCase{"Utf8KeepsTwentyFiveLetters",
                  "x\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n",
                  {"x", std::string(25, '\x82')}},
        LinesCase{"AStrayByteKeepsItCp437", "caf\xC3\xA9\r\n\x82t\r\n", {"caf\xC3\xA9", "\x82t"}},
        LinesCase{"AnOverlongFormIsNoUtf8", "x\r\n\xC0\xA9\r\n", {"x", "\xC0\xA9"}},
        LinesCase{"AnOverlongThreeByteFormIsNoUtf8", "x\r\n\xE0\x80\x80\r\n", {"x", "\xE0\x80\x80"}},
        LinesCase{"ASurrogateIsNoUtf8", "x\r\n\xED\xA0\x80\r\n", {"x", "\xED\xA0\x80"}},
        LinesCase{"BeyondU10FFFFIsNoUtf8", "x\r\n\xF4\x90\x80\x80\r\n",
                  {"x", "\xF4\x90\x80\x80"}},
        LinesCase{"ACutSequenceIsNoUtf8", "x\r\ncaf\xC3", {"x", "caf\xC3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A letter with no CP437 glyph is played as its base letter (other scripts as '?'), and the
// log names it once, however often its word comes.
TEST_F(GameTest, ALetterWithoutAGlyphIsPlayedAsItsBaseLetterAndLogged) {
  bixo::door::core::WritableRaConfig().SetLogFileName(PathOf("RA.LOG"));
  WriteWordFile("woorden\nK\xC5\x91r\xC3\xB6s\n\xCE\xBB\xD0\x96\xC3\xA9\n");
  std::string line;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(game::ReadWordLine(2, line));
    EXPECT_EQ(line, "Kor\x94s");
    ASSERT_TRUE(game::ReadWordLine(3, line));
    EXPECT_EQ(line, "?\x3F\x82");
  }
  std::string log = ReadFile("RA.LOG");
  const std::string said = "Word list " + PathOf("raptoets.dat") + ": U+0151 has no CP437 glyph; it is played as o";
  EXPECT_NE(log.find(said), std::string::npos) << log;
  EXPECT_EQ(log.find(said), log.rfind(said)) << log;
  EXPECT_NE(log.find("U+03BB has no CP437 glyph; it is played as ?"), std::string::npos) << log;
  EXPECT_NE(log.find("U+0416 has no CP437 glyph; it is played as ?"), std::string::npos) << log;
}

TEST_F(GameTest, AMissingWordFileCannotBeCounted) {
  int32_t n = 0;
  EXPECT_FALSE(game::CountWordLines(n));
  std::string line;
  EXPECT_FALSE(game::ReadWordLine(2, line));
}

// The last line a draw reaches: the one before the last, until the 16-bit range wraps.
TEST(LastDrawnLine, TheLineBeforeTheLastUntilTheRangeWraps) {
  const std::pair<int32_t, int32_t> rows[] = {
      {3, 2}, {4, 3}, {65536, 65535}, {65537, 2}, {65538, 2}, {65539, 2}, {70000, 4463},
      {131072, 65535}, {131073, 2}};
  for (const auto& [lines, last] : rows) EXPECT_EQ(game::LastDrawnLine(lines), last) << lines;
}

TEST(ChosenLine, NeverTheFirstLineAndLineTwoForTheFirstTwoDraws) {
  EXPECT_EQ(game::ChosenLine(0), 2);
  EXPECT_EQ(game::ChosenLine(1), 2);
  EXPECT_EQ(game::ChosenLine(2), 3);
  EXPECT_EQ(game::ChosenLine(65534), 65535);
}

TEST_F(GameTest, PickWordUsesTheMiddleLinesInUpperCase) {
  WriteWordFile("kop\r\ntwee\r\ndrie\r\nVier\xE9\r\nstaart\r\n");
  std::map<std::string, int> picked;
  std::map<int32_t, int> rows;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(game::PickWord());
    EXPECT_EQ(gameState.WordColumn, 79);
    ++picked[gameState.CurrentWord];
    ++rows[gameState.WordRow];
    bixo::platform::AdvanceFakeClock(1);  // a new time of day, a new seed
  }
  EXPECT_EQ(picked.count("KOP"), 0u);
  EXPECT_EQ(picked.count("STAART"), 0u);
  ASSERT_EQ(picked.size(), 3u);
  // Only a to z change case.
  ASSERT_EQ(picked.count("VIER\xE9"), 1u);
  // Line 2 comes about twice as often as each of the others.
  double two = picked["TWEE"], three = picked["DRIE"], four = picked["VIER\xE9"];
  EXPECT_NEAR(two / three, 2.0, 0.3);
  EXPECT_NEAR(two / four, 2.0, 0.3);
  // Rows 6 to 17, every one of them.
  EXPECT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows.begin()->first, 6);
  EXPECT_EQ(rows.rbegin()->first, 17);
}

// Words are picked at moments the game's waits set: each right at the start of a tick, a
// step's ticks apart. Whatever the spacing, the lines come about as often as they should.
class PickSpread : public GameTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PickSpread, IsEvenForPicksAFixedNumberOfTicksApart) {
  WriteWordFile("kop\r\ntwee\r\ndrie\r\nvier\r\nstaart\r\n");
  std::map<std::string, int> picked;
  std::map<int32_t, int> rows;
  for (int i = 0; i < 270; ++i) {
    bixo::platform::AdvanceFakeClock(GetParam());
    ASSERT_TRUE(game::PickWord());
    ++picked[gameState.CurrentWord];
    ++rows[gameState.WordRow];
  }
  // Line 2 takes two draws of four, lines 3 and 4 one each: 135, 67.5 and 67.5 expected.
  EXPECT_NEAR(picked["TWEE"], 135, 15);
  EXPECT_NEAR(picked["DRIE"], 67, 12);
  EXPECT_NEAR(picked["VIER"], 67, 12);
  ASSERT_EQ(rows.size(), 12u);
  for (auto [row, n] : rows) EXPECT_NEAR(n, 22, 9) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(TicksApart, PickSpread, ::testing::Values(1u, 2u, 3u, 6u, 7u),
                         [](const auto& info) { return "Ticks" + std::to_string(info.param); });

TEST(ShippedWordList, DutchWordsOneALineWithDosLineEnds) {
  std::ifstream in(testenv::SourceDir() + "/demo/raptoets.dat", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string data = ss.str();
  ASSERT_FALSE(data.empty());
  ASSERT_EQ(data.substr(data.size() - 2), "\r\n");
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(data.substr(pos, end - pos));
    pos = end + 2;
  }
  ASSERT_GE(lines.size(), 202u);
  // The first and the last line are never played; every line between is a word.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& w = lines[i];
    EXPECT_GE(w.size(), 3u) << w;
    EXPECT_LE(w.size(), 12u) << w;
    for (char ch : w) EXPECT_TRUE(ch >= 'a' && ch <= 'z') << w;
  }
}

}  // namespace
}  // namespace gametest

// ---- where the game's files are -----------------------------------------------------------

#include <filesystem>

#include "door/core/library_state_internal.h"
#include "game/game_files.h"
#include "tests/support/temp_dir.h"

namespace gametest {
namespace {

// The places of the word list and the score table for the layouts a sysop may have.
TEST(GameFiles, WordListAndScoreTablePlaces) {
  struct Case {
    const char* name;
    const char* program;              // the program's directory, relative to the tree
    std::vector<const char*> words;   // raptoets.dat put here
    const char* dataDir;              // BIXO_DATA_DIR, relative; nullptr: unset
    const char* wordList;             // expected, relative
    const char* scoreDir;
  };
  const Case cases[] = {
      {"door directory of its own", "doors/raptoets/", {"doors/raptoets/"}, nullptr,
       "doors/raptoets/raptoets.dat", "doors/raptoets/"},
      {"installed", "usr/bin/", {"usr/share/raptoets/"}, nullptr,
       "usr/share/raptoets/raptoets.dat", "usr/var/games/raptoets/"},
      {"installed, a word list beside the program wins", "usr/bin/",
       {"usr/bin/", "usr/share/raptoets/"}, nullptr, "usr/bin/raptoets.dat", "usr/bin/"},
      {"data directory with a word list", "usr/bin/", {"usr/share/raptoets/", "data/"}, "data",
       "data/raptoets.dat", "data/"},
      {"data directory for the table only", "usr/bin/", {"usr/share/raptoets/"}, "data/",
       "usr/share/raptoets/raptoets.dat", "data/"},
      {"no word list anywhere", "usr/bin/", {}, nullptr, "usr/bin/raptoets.dat",
       "usr/var/games/raptoets/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir tmp("bixo-files-");
    for (const char* w : c.words) {
      std::filesystem::create_directories(tmp.path + w);
      std::ofstream(tmp.path + w + "raptoets.dat") << "ab\r\n";
    }
    bixo::door::core::Lib.ProgramDir = tmp.path + c.program;
    if (c.dataDir) setenv("BIXO_DATA_DIR", (tmp.path + c.dataDir).c_str(), 1);
    else unsetenv("BIXO_DATA_DIR");
    EXPECT_EQ(game::WordListFile(), tmp.path + c.wordList);
    EXPECT_EQ(game::ScoreDir(), tmp.path + c.scoreDir);
  }
  unsetenv("BIXO_DATA_DIR");
  bixo::door::core::Lib.ProgramDir.clear();
}

}  // namespace
}  // namespace gametest
