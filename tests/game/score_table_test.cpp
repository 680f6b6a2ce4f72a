// raptoets.sco: the 440-byte record, the insertion rule with its ties and its tenth place, the
// file after a run of games, the top-10 screen, and the busy or broken file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include <bixo/door/console/door_files.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/console/output_channel.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include "game/score_file.h"
#include "game/score_table.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include "tests/game/game_fixture.h"
#include "tests/support/test_env.h"
#include "door/console/output_channel_internal.h"

namespace gametest {
namespace {

std::string& Sent() {
  static std::string s;
  return s;
}

struct Entry {
  std::string name;
  int32_t score;
  bool operator==(const Entry&) const = default;
};

// A record built independently of the game: names as string[35], scores little-endian, spare.
std::string Record(const std::vector<Entry>& entries, std::string_view spare = {}) {
  std::string r(440, '\0');
  for (size_t i = 0; i < entries.size(); ++i) {
    r[36 * i] = char(entries[i].name.size());
    entries[i].name.copy(&r[36 * i + 1], entries[i].name.size());
    uint32_t v = uint32_t(entries[i].score);
    for (int b = 0; b < 4; ++b) r[360 + 4 * i + b] = char(v >> (8 * b));
  }
  if (!spare.empty()) std::memcpy(&r[400], spare.data(), std::min<size_t>(spare.size(), 40));
  return r;
}

std::vector<Entry> Table() {
  std::vector<Entry> out;
  for (int i = 1; i <= 10; ++i) out.push_back({game::ScoreName(i), game::ScoreValue(i)});
  return out;
}

std::string Spare() {
  std::string s;
  for (int i = 0; i < 40; ++i) s.push_back(char(0xA0 + i));
  return s;
}

class ScoreTable : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    bixo::door::core::WritableRaConfig().SetLogFileName(PathOf("RA.LOG"));
  }
  std::string Log() const { return ReadFile("RA.LOG"); }
  // Enters one finished game, as the game over does.
  void Finish(std::string_view name, int32_t score) {
    game::scoreTable.PlayerName = std::string(name);
    game::EnterScore(score);
  }
};

const std::vector<Entry> kTen = {{"Anna", 100}, {"Bert", 90}, {"Cor", 80}, {"Dirk", 70},
                                 {"Els", 60},   {"Fien", 50}, {"Gijs", 40}, {"Hans", 30},
                                 {"Ineke", 20}, {"Joop", 10}};

struct InsertCase {
  const char* name;
  int32_t score;
  int position;  // 0: not entered
};

class Insert : public ScoreTable, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(Insert, PlacesTheNewScoreBelowEqualOnesAndDropsTheTenth) {
  const InsertCase& c = GetParam();
  WriteFile("raptoets.sco", Record(kTen, Spare()));
  Finish("Nieuw", c.score);
  std::vector<Entry> expected = kTen;
  if (c.position) {
    expected.insert(expected.begin() + (c.position - 1), Entry{"Nieuw", c.score});
    expected.pop_back();
  }
  EXPECT_EQ(ReadFile("raptoets.sco"), Record(expected, Spare()));
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Insert,
    ::testing::Values(InsertCase{"Best", 101, 1}, InsertCase{"TieWithTheBest", 100, 2},
                      InsertCase{"BetweenTwo", 95, 2}, InsertCase{"TieInTheMiddle", 60, 6},
                      InsertCase{"TieWithTheTenth", 10, 10}, InsertCase{"AboveTheTenth", 11, 10},
                      InsertCase{"BelowTheTenth", 9, 0}, InsertCase{"Negative", -5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreTable, ARunOfGamesLeavesTheTopTenInTheFile) {
  WriteFile("raptoets.sco", Record({}, Spare()));
  const std::vector<Entry> games = {
      {"Piet", 0},  {"Klaas", 5}, {"Piet", 5},   {"Marie", 120}, {"Klaas", 7}, {"Sanne", 60},
      {"Tom", 60},  {"Marie", 3}, {"Lotte", 33}, {"Piet", 1},    {"Bas", 2},   {"Eva", 1},
      {"Noor", 0},  {"Tim", 2}};
  for (const Entry& g : games) Finish(g.name, g.score);
  // Ties keep the older entry above; the fourteenth game (2) pushes out the last 1.
  const std::vector<Entry> expected = {{"Marie", 120}, {"Sanne", 60}, {"Tom", 60}, {"Lotte", 33},
                                       {"Klaas", 7},   {"Klaas", 5},  {"Piet", 5}, {"Marie", 3},
                                       {"Bas", 2},     {"Tim", 2}};
  std::string file = ReadFile("raptoets.sco");
  EXPECT_EQ(file, Record(expected, Spare()));
  game::LoadScoreTable();
  EXPECT_EQ(Table(), expected);
}

TEST_F(ScoreTable, TheFirstLookCreatesAnEmptyTable) {
  game::LoadScoreTable();
  EXPECT_EQ(ReadFile("raptoets.sco"), std::string(440, '\0'));
  // A first game in the new table: 5 points take place 1, the empty entries move down.
  Finish("Jan Jansen", 5);
  std::vector<Entry> expected = {{"Jan Jansen", 5}};
  for (int i = 0; i < 9; ++i) expected.push_back({"", 0});
  EXPECT_EQ(ReadFile("raptoets.sco"), Record(expected));
}

TEST_F(ScoreTable, NamesAreCutToThirtyFiveCharacters) {
  std::string full(35, 'x');
  Finish(full + "yz", 50);
  Finish("Ed", 40);
  std::string file = ReadFile("raptoets.sco");
  EXPECT_EQ(file, Record({{full, 50}, {"Ed", 40}}));
}

TEST_F(ScoreTable, ALongerFileIsReadFromItsStartAndSavedAt440Bytes) {
  std::string file = Record(kTen, Spare()) + "overig";
  WriteFile("raptoets.sco", file);
  Finish("Nieuw", 5);
  EXPECT_EQ(ReadFile("raptoets.sco"), Record(kTen, Spare()));
}

TEST_F(ScoreTable, AShortFileIsARunTimeErrorAndStaysAsItWas) {
  std::string shortFile = Record(kTen).substr(0, 439);
  WriteFile("raptoets.sco", shortFile);
  EXPECT_EQ(testenv::RunUntilHalt([&] { Finish("Nieuw", 500); }), 100);
  EXPECT_EQ(ReadFile("raptoets.sco"), shortFile);
}

// Another program or node holds a file: the game waits about five seconds, tells the caller
// the score was not saved, then gives up with a run-time error and leaves the table alone.
class BusyFile : public ScoreTable, public ::testing::WithParamInterface<const char*> {};

TEST_P(BusyFile, IsTriedForFiveSecondsAndNeverReplaced) {
  std::string table = Record(kTen, Spare());
  WriteFile("raptoets.sco", table);
  int held = bixo::platform::OpenFile(PathOf(GetParam()), bixo::platform::Access::ReadWrite,
                                bixo::platform::Share::Exclusive, bixo::platform::Create::IfMissing);
  ASSERT_GE(held, 0);
  bool told = false;
  onWait = [&] { told = told || RowText(11).find("Je score kon niet worden bewaard.") != std::string::npos; };
  uint64_t start = bixo::platform::MonotonicMs();
  EXPECT_EQ(testenv::RunUntilHalt([&] { Finish("Nieuw", 500); }), 5);
  uint64_t waited = bixo::platform::MonotonicMs() - start - game::kScoreNotSavedMs;
  EXPECT_GE(waited, bixo::door::console::kDoorLockWaitMs);
  EXPECT_LE(waited, bixo::door::console::kDoorLockWaitMs + 2 * 55);
  EXPECT_TRUE(told);
  bixo::platform::CloseFile(held);
  EXPECT_EQ(ReadFile("raptoets.sco"), table);
  if (std::string(GetParam()) == "raptoets.lck") {
    EXPECT_NE(Log().find("Cannot lock the score table with " + PathOf("raptoets.lck") +
                         ": held by another process for 5 s"),
              std::string::npos)
        << Log();
  }
}

// Looking at the top 10 needs no lock: one that another process keeps is waited for, logged,
// and the table shown all the same, the caller still in the game.
TEST_F(ScoreTable, TheTopTenIsShownWhileAnotherProcessKeepsTheLock) {
  WriteFile("raptoets.sco", Record(kTen));
  int held = bixo::platform::OpenFile(PathOf("raptoets.lck"), bixo::platform::Access::ReadWrite,
                                bixo::platform::Share::Exclusive, bixo::platform::Create::IfMissing);
  ASSERT_GE(held, 0);
  EXPECT_EQ(testenv::RunUntilHalt([] { game::LoadScoreTable(); }), -1);
  bixo::platform::CloseFile(held);
  EXPECT_EQ(Table(), kTen);
  EXPECT_NE(Log().find("held by another process for 5 s; the top 10 is read without the lock"),
            std::string::npos)
      << Log();
}

INSTANTIATE_TEST_SUITE_P(Files, BusyFile, ::testing::Values("raptoets.sco", "raptoets.lck"),
                         [](const auto& info) {
                           return std::string(info.param).substr(9);  // "sco" / "lck"
                         });

// A table the sysop shares between doors through a symbolic link, or made read-only.
TEST_F(ScoreTable, ALinkedTableIsSavedWhereTheLinkPointsAndStaysALink) {
  ASSERT_EQ(mkdir(PathOf("shared").c_str(), 0755), 0);
  WriteFile("shared/tabel.sco", Record(kTen, Spare()));
  ASSERT_EQ(symlink("shared/tabel.sco", PathOf("raptoets.sco").c_str()), 0);
  Finish("Nieuw", 95);
  struct stat st;
  ASSERT_EQ(lstat(PathOf("raptoets.sco").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile("shared/tabel.sco").substr(36, 6), "\x05Nieuw");
}

TEST_F(ScoreTable, AReadOnlyTableIsNotChanged) {
  std::string table = Record(kTen, Spare());
  WriteFile("raptoets.sco", table);
  ASSERT_EQ(chmod(PathOf("raptoets.sco").c_str(), 0444), 0);
  EXPECT_EQ(testenv::RunUntilHalt([&] { Finish("Nieuw", 500); }), 101);
  EXPECT_EQ(ReadFile("raptoets.sco"), table);
  struct stat st;
  ASSERT_EQ(stat(PathOf("raptoets.sco").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_NE(Log().find("Cannot write the score table " + PathOf("raptoets.sco") +
                       ": Permission denied"),
            std::string::npos)
      << Log();
}

// A lock file or directory the door cannot use: the cause goes to the log before the run-time
// error, at once, with no wait for a lock that nobody holds.
struct BrokenLockCase {
  const char* name;
  void (*make)(const std::string& dir);
  const char* reason;
};
void PrintTo(const BrokenLockCase& c, std::ostream* os) { *os << c.name; }

class BrokenLock : public ScoreTable, public ::testing::WithParamInterface<BrokenLockCase> {};

TEST_P(BrokenLock, IsReportedWithItsCause) {
  GetParam().make(dir);
  WriteFile("raptoets.sco", Record(kTen));
  // The top 10 is only read: shown without the lock.
  EXPECT_EQ(testenv::RunUntilHalt([] { game::LoadScoreTable(); }), -1);
  EXPECT_EQ(Table(), kTen);
  uint64_t start = bixo::platform::MonotonicMs();
  EXPECT_EQ(testenv::RunUntilHalt([&] { Finish("Nieuw", 500); }), 5);
  // No wait for a lock that nobody holds; only the caller's time to read that the score is lost.
  EXPECT_LE(bixo::platform::MonotonicMs() - start, game::kScoreNotSavedMs + 2 * 55);
  EXPECT_NE(Log().find("Cannot lock the score table with " + PathOf("raptoets.lck") + ": " +
                       GetParam().reason),
            std::string::npos)
      << Log();
  EXPECT_EQ(bixo::door::core::Lib.EndCause.substr(0, 28), "Cannot lock the score table ");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, BrokenLock,
    ::testing::Values(
        BrokenLockCase{"ADirectory",
                       [](const std::string& d) { mkdir((d + "/raptoets.lck").c_str(), 0755); },
                       "it is a directory, not a plain file"},
        BrokenLockCase{"ALinkIntoNowhere",
                       [](const std::string& d) {
                         symlink("weg/raptoets.lck", (d + "/raptoets.lck").c_str());
                       },
                       "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreTable, AFileThatComesFreeWhileWaitingIsUsed) {
  WriteFile("raptoets.sco", Record(kTen, Spare()));
  int held = bixo::platform::OpenFile(PathOf("raptoets.lck"), bixo::platform::Access::ReadWrite,
                                bixo::platform::Share::Exclusive, bixo::platform::Create::IfMissing);
  ASSERT_GE(held, 0);
  uint32_t start = bixo::platform::BiosTicks();
  onWait = [&] {
    if (held >= 0 && bixo::platform::BiosTicks() - start >= 20) {
      bixo::platform::CloseFile(held);
      held = -1;
    }
  };
  Finish("Nieuw", 95);
  EXPECT_EQ(held, -1);
  EXPECT_EQ(game::ScoreName(2), "Nieuw");
  EXPECT_EQ(ReadFile("raptoets.sco").substr(36, 6), "\x05Nieuw");
}

TEST_F(ScoreTable, TheTopTenScreen) {
  std::string longName = "Wilhelmina van Oranje-Nassau";  // 28 characters
  std::string longest(35, 'W');
  WriteFile("raptoets.sco", Record({{"Anna", 1200}, {longName, 77}, {"Bert", 5},
                                    {longest, -2147483647 - 1}}));
  bixo::door::console::DoorTextBackground(0);
  std::vector<std::string> shown;
  onWait = [&] {
    if (shown.empty()) {
      for (int r = 6; r <= 18; ++r) shown.push_back(RowText(r));
      EXPECT_EQ(AttrAt(30, 6), 0x0E);
      EXPECT_EQ(AttrAt(28, 9), 0x0E);
    }
  };
  game::LoadScoreTable();
  game::ShowTopTen();
  ASSERT_EQ(shown.size(), 13u);
  EXPECT_EQ(shown[0].substr(29, 27), "Naam                  Score");
  EXPECT_EQ(shown[1].substr(26, 31), std::string(31, '\xC4'));
  EXPECT_EQ(shown[3].substr(27), "Anna                     1200" + std::string(24, ' '));
  EXPECT_EQ(shown[4].substr(27), longName + "     77" + std::string(18, ' '));
  EXPECT_EQ(shown[5].substr(27, 26), "Bert                     5");
  EXPECT_EQ(shown[6].substr(27), longest + "     -2147483648" + std::string(2, ' '));
  for (int i = 7; i <= 12; ++i) EXPECT_EQ(shown[i].substr(27, 26), std::string(25, ' ') + "0");
  // Blanked again as far as each row was drawn: the long names' ends go too.
  for (int r = 6; r <= 18; ++r) EXPECT_EQ(RowText(r), std::string(80, ' ')) << r;
  // The names are shown padded; the table itself keeps them as stored.
  EXPECT_EQ(game::ScoreName(1), "Anna");
}

// Names are another caller's text. Whatever bytes one holds, the viewer's terminal gets no
// control byte from it (a printable look-alike of its glyph in its place) and the sysop sees
// the byte's PC glyph there.
struct StoredNameCase {
  const char* name;
  std::string stored;
  std::string caller;  // what the caller's terminal is sent for it
};
void PrintTo(const StoredNameCase& c, std::ostream* os) { *os << c.name; }

class StoredName : public ScoreTable, public ::testing::WithParamInterface<StoredNameCase> {};

TEST_P(StoredName, IsShownNeverObeyed) {
  const StoredNameCase& c = GetParam();
  WriteFile("raptoets.sco", Record({{c.stored, 42}}));
  bixo::door::link::fossil.SendCharHook = [](uint8_t ch) { Sent().push_back(char(ch)); };
  bixo::door::console::InstallDoorOutput();
  Sent().clear();
  std::string local;
  onWait = [&] {
    if (local.empty()) local = RowText(9, 28, 27 + int(c.stored.size()));
  };
  game::LoadScoreTable();
  game::ShowTopTen();
  bixo::door::console::RemoveDoorOutput();
  bixo::door::link::fossil.SendCharHook = nullptr;
  EXPECT_EQ(local, c.stored);  // every byte drawn as its glyph, in its own column
  std::string padded = c.caller + std::string(20 - c.caller.size(), ' ') + "     42";
  EXPECT_NE(Sent().find(padded), std::string::npos) << Sent();
  // The door's own codes are ESC sequences; no other control byte, nor the name's sequence.
  for (char ch : c.stored) {
    if (ch == 27) {
      EXPECT_EQ(Sent().find(c.stored.substr(c.stored.find(ch), 4)), std::string::npos);
    } else if (uint8_t(ch) < 32 || ch == 127) {
      EXPECT_EQ(Sent().find(ch), std::string::npos) << int(ch);
    }
  }
  // Nothing of it moved the cursor or cleared the screen locally.
  EXPECT_EQ(RowText(1), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Names, StoredName,
    ::testing::Values(
        StoredNameCase{"CursorReport", "Eve\x1B[6n", "Eve<[6n"},
        StoredNameCase{"AnsiClear", "\x1B[2JMallory", "<[2JMallory"},
        StoredNameCase{"AvatarClearAndRepeat", "\x0C\x16\x01\x1F" "Bob\x19Z\x50", "*\xDCovBobvZP"},
        StoredNameCase{"TextCodesAndBell", "\x06" "A\x0B" "B\x07\x7F", "*A*B\xF9^"},
        StoredNameCase{"CentringCodeAtTheStart", "`C:Midden", "`C:Midden"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
