// The wall file: reading what is on disk (whatever wrote it), writing it back, the 200 kept,
// the text made harmless; leaving a line under the lock, and a lock another node keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include <bixo/door/console/door_files.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/session/door_lifecycle_internal.h"
#include "oneliners/oneliners.h"
#include "oneliners/wall.h"
#include <bixo/platform/clock.h>
#include "tests/support/bbs_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_env.h"

namespace oneliners {
namespace {

struct ReadCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;   // date|name|text of each entry
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Flat(const std::vector<WallEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.date + "|" + e.name + "|" + e.text);
  return out;
}

class ReadWallCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadWallCases, Entries) {
  EXPECT_EQ(Flat(ReadWall(GetParam().file)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadWallCases,
    ::testing::Values(
        ReadCase{"Empty", "", {}},
        ReadCase{"CrLf", "12-22-26\tAnn\tHello\r\n12-23-26\tBob\tHi there\r\n",
                 {"12-22-26|Ann|Hello", "12-23-26|Bob|Hi there"}},
        ReadCase{"LfAndAnUnendedLastLine", "d\tAnn\tone\nd\tBob\ttwo", {"d|Ann|one", "d|Bob|two"}},
        ReadCase{"BlankLinesLeftOut", "\r\n   \r\nd\tAnn\tone\r\n\r\n", {"d|Ann|one"}},
        ReadCase{"NoTabsIsTextAlone", "written by hand\r\n", {"||written by hand"}},
        ReadCase{"OneTabIsTextAlone", "a\tb\r\n", {"||a\tb"}},
        ReadCase{"TabsInTheTextStayThere", "d\tAnn\tone\ttwo\r\n", {"d|Ann|one\ttwo"}}),
    [](const auto& info) { return info.param.name; });

TEST(Wall, WritingAndReadingGiveTheSameEntries) {
  std::vector<WallEntry> entries = {{"12-22-26", "Ann Smith", "Hello \x82t\x82"},
                                    {"12-22-26", "Bob", "second line"}};
  std::string file = WriteWall(entries);
  EXPECT_EQ(file, "12-22-26\tAnn Smith\tHello \x82t\x82\r\n12-22-26\tBob\tsecond line\r\n");
  EXPECT_EQ(Flat(ReadWall(file)), Flat(entries));
}

// A field can hold neither the tab between fields nor a line end, whatever it was given.
TEST(Wall, FieldsCannotBreakTheLineApart) {
  std::string file = WriteWall({{"d", "Ann\tBob", "one\r\nd\tEve\tforged"}});
  EXPECT_EQ(Flat(ReadWall(file)), std::vector<std::string>{"d|Ann?Bob|one??d?Eve?forged"});
}

TEST(Wall, KeepsTheLastTwoHundred) {
  std::vector<WallEntry> entries;
  for (int i = 1; i <= 205; ++i) entries = AddEntry(entries, {"d", "n", std::to_string(i)});
  ASSERT_EQ(entries.size(), kWallKeep);
  EXPECT_EQ(entries.front().text, "6");
  EXPECT_EQ(entries.back().text, "205");
}

TEST(Wall, HarmlessText) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"plain text, 100% ok!", "plain text, 100% ok!"},
      {"\x1b[2Jcleared", "?[2Jcleared"},
      {"`4red`0 `C:centre", "'4red'0 'C:centre"},
      {"\x06" "A \x0B" "B", "?A ?B"},                      // ^F and ^K codes
      {"\x16\x01\x0C \x19x\x50", "??? ?x\x50"},           // AVATAR colour, clear, repeat
      {"bell\x07 del\x7F", "bell? del?"},
      {"caf\x82 \xC4\xB3\xFF", "caf\x82 \xC4\xB3\xFF"},    // CP437 glyphs stay
  };
  for (const Case& c : cases) EXPECT_EQ(Harmless(c.in), c.out) << c.in;
}

class LeaveLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::ResetDoor();
    bixo::door::session::InitDoorLibrary();
    bbs.Write();
    bbs.Enter();
    bixo::door::core::WritableRaConfig().SetLogFileName(bbs.dir + "WALL.LOG");
  }
  std::string Log() const { return bbs.ReadText("WALL.LOG"); }
  testenv::BbsTree bbs;
};

TEST_F(LeaveLineTest, AppendsToTheWallAndCreatesIt) {
  std::string message;
  ASSERT_TRUE(LeaveLine("Ann", "first", message)) << message;
  ASSERT_TRUE(LeaveLine("Bob", "second", message)) << message;
  auto file = bixo::door::console::DoorReadFile(WallPath(), 4096);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, "12-22-26\tAnn\tfirst\r\n12-22-26\tBob\tsecond\r\n");
}

// Another node in the middle of its save: this one waits about five seconds (of the fake
// clock), then gives up and leaves the file as it was.
TEST_F(LeaveLineTest, ALockKeptByAnotherNodeSavesNothing) {
  std::string message;
  ASSERT_TRUE(LeaveLine("Ann", "first", message));
  bixo::door::console::DoorFileLock other;
  ASSERT_TRUE(bixo::door::console::DoorLockFile(WallLockPath(), other));
  uint64_t start = bixo::platform::MonotonicMs();
  EXPECT_FALSE(LeaveLine("Bob", "second", message));
  EXPECT_EQ(message, "De muur is bezet; je regel is niet bewaard.");
  EXPECT_GE(bixo::platform::MonotonicMs() - start, 4900u);
  EXPECT_NE(Log().find("Oneliners: the wall's lock " + WallLockPath() +
                       " stayed taken; a line was not saved"),
            std::string::npos)
      << Log();
  bixo::door::console::DoorUnlockFile(other);
  auto file = bixo::door::console::DoorReadFile(WallPath(), 4096);
  EXPECT_EQ(*file, "12-22-26\tAnn\tfirst\r\n");
  EXPECT_TRUE(LeaveLine("Bob", "second", message));
}

// A data directory that is not there (a mistyped BIXO_DATA_DIR, an install without its
// var/games/raptoets/): no lock can be made, which is said at once and not as a busy wall.
TEST_F(LeaveLineTest, AWallWithoutItsDirectoryIsReportedAtOnce) {
  setenv("BIXO_DATA_DIR", (bbs.dir + "no-such-dir").c_str(), 1);
  std::string message;
  uint64_t start = bixo::platform::MonotonicMs();
  EXPECT_FALSE(LeaveLine("Ann", "first", message));
  unsetenv("BIXO_DATA_DIR");
  EXPECT_EQ(message, "De muur kon niet worden beschreven; je regel is niet bewaard.");
  EXPECT_LT(bixo::platform::MonotonicMs() - start, 100u);
  EXPECT_NE(Log().find("Oneliners: cannot lock the wall with " + bbs.dir +
                       "no-such-dir/oneliners.lck: No such file or directory"),
            std::string::npos)
      << Log();
}

TEST_F(LeaveLineTest, AWallThatCannotBeWrittenIsReported) {
  // A directory where the wall file should be: it can be neither read as one nor replaced.
  std::filesystem::create_directories(WallPath() + "/x");
  std::string message;
  EXPECT_FALSE(LeaveLine("Ann", "first", message));
  EXPECT_EQ(message, "De muur kon niet worden beschreven; je regel is niet bewaard.");
  EXPECT_NE(Log().find("Oneliners: cannot write the wall " + WallPath() +
                       ": it is a directory, not a plain file"),
            std::string::npos)
      << Log();
}

// Where a caller's line lands for the layouts a sysop may have: the wall and its lock always
// side by side, and nothing written beside an installed program.
TEST_F(LeaveLineTest, TheWallIsKeptWhereTheDoorsFilesBelong) {
  struct Case {
    const char* name;
    const char* program;     // the program's directory, relative to the tree
    const char* wallBefore;  // a wall already there (beside the program); nullptr: none
    const char* dataDir;     // BIXO_DATA_DIR, relative; nullptr: unset
    const char* wallDir;     // where the line must land
  };
  const Case cases[] = {
      {"door directory of its own", "doors/oneliners/", nullptr, nullptr, "doors/oneliners/"},
      {"installed", "usr/bin/", nullptr, nullptr, "usr/var/games/raptoets/"},
      {"installed over a wall kept beside the program", "usr/bin/", "usr/bin/", nullptr,
       "usr/bin/"},
      {"data directory", "usr/bin/", nullptr, "data", "data/"},
      {"data directory wins over a wall beside the program", "doors/oneliners/",
       "doors/oneliners/", "data/", "data/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir tmp("bixo-wall-");
    for (const char* d : {c.program, c.wallDir})
      std::filesystem::create_directories(tmp.path + d);
    if (c.wallBefore) std::ofstream(tmp.path + c.wallBefore + kWallFile) << "01-01-26\tOld\tkept\r\n";
    bixo::door::core::Lib.ProgramDir = tmp.path + c.program;
    if (c.dataDir) setenv("BIXO_DATA_DIR", (tmp.path + c.dataDir).c_str(), 1);
    else unsetenv("BIXO_DATA_DIR");

    EXPECT_EQ(WallPath(), tmp.path + c.wallDir + kWallFile);
    EXPECT_EQ(WallLockPath(), tmp.path + c.wallDir + kLockFile);
    std::string message;
    ASSERT_TRUE(LeaveLine("Ann", "here", message)) << message;
    auto file = bixo::door::console::DoorReadFile(tmp.path + c.wallDir + kWallFile, 4096);
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("Ann\there\r\n"), std::string::npos) << *file;
    // Beside the program there is no new wall, and one kept there before stays as it was.
    if (c.wallDir != std::string_view(c.program)) {
      auto beside = bixo::door::console::DoorReadFile(tmp.path + c.program + kWallFile, 4096);
      if (c.wallBefore) EXPECT_EQ(beside.value_or(""), "01-01-26\tOld\tkept\r\n");
      else EXPECT_FALSE(beside);
    }
  }
  unsetenv("BIXO_DATA_DIR");
}

}  // namespace
}  // namespace oneliners
