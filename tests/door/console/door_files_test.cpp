// Where a door's shipped and written files are found: beside the program, in a PREFIX/bin/
// installation, in a PREFIX/games/ one (Debian's /usr/games with /var/games), or BIXO_DATA_DIR;
// and the end of a file of lines read whole-lined.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <bixo/door/console/door_files.h>
#include "door/core/library_state_internal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_env.h"

namespace bixo::door::console {
namespace {

namespace fs = std::filesystem;

TEST(DoorFiles, WhereTheShippedAndWrittenFilesLive) {
  testenv::ResetDoor();
  testenv::TempDir tmp("bixo-doorfiles-");
  const std::string t = tmp.path;
  struct Case {
    const char* name;
    std::string program;   // the program's directory
    std::string shipped;   // where the word list is put ("" = nowhere)
    std::string expectShipped;
    std::string expectData;
  };
  const Case cases[] = {
      {"a door directory of its own", t + "door/", t + "door/w.dat", t + "door/w.dat", t + "door/"},
      {"PREFIX/bin", t + "p1/bin/", t + "p1/share/pkg/w.dat", t + "p1/share/pkg/w.dat",
       t + "p1/var/games/pkg/"},
      {"PREFIX/games", t + "p2/games/", t + "p2/share/games/pkg/w.dat",
       t + "p2/share/games/pkg/w.dat", t + "p2/var/games/pkg/"},
      {"PREFIX/bin with the list beside it", t + "p3/bin/", t + "p3/bin/w.dat", t + "p3/bin/w.dat",
       t + "p3/bin/"},
      {"nowhere: beside the program", t + "p4/bin/", "", t + "p4/bin/w.dat", t + "p4/var/games/pkg/"},
  };
  unsetenv("BIXO_DATA_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(c.program);
    if (!c.shipped.empty()) {
      fs::create_directories(fs::path(c.shipped).parent_path());
      std::ofstream(c.shipped) << "AB\r\n";
    }
    core::Lib.ProgramDir = c.program;
    EXPECT_EQ(DoorShippedFile("pkg", "w.dat"), c.expectShipped);
    EXPECT_EQ(DoorDataDir("pkg", "w.dat"), c.expectData);
  }
}

TEST(DoorFiles, DebiansUsrGamesKeepsItsStateInVarGames) {
  testenv::ResetDoor();
  core::Lib.ProgramDir = "/usr/games/";
  unsetenv("BIXO_DATA_DIR");
  // Nothing of the test's own is ever put beside /usr/games, so no marker is found there.
  if (fs::exists("/usr/games/zz-bixo-marker")) GTEST_SKIP();
  EXPECT_EQ(DoorDataDir("pkg", "zz-bixo-marker"), "/var/games/pkg/");
}

TEST(DoorFiles, TheDataDirSettingWinsForBoth) {
  testenv::ResetDoor();
  testenv::TempDir tmp("bixo-doorfiles-");
  std::ofstream(tmp.path + "w.dat") << "AB\r\n";
  core::Lib.ProgramDir = "/usr/games/";
  setenv("BIXO_DATA_DIR", tmp.path.c_str(), 1);
  EXPECT_EQ(DoorShippedFile("pkg", "w.dat"), tmp.path + "w.dat");
  EXPECT_EQ(DoorDataDir("pkg", "w.dat"), tmp.path);
  unsetenv("BIXO_DATA_DIR");
}

// The end of a file of lines: a line that the limit cuts is left out whole, one that begins
// right at the limit is kept, and a file within the limit comes whole.
TEST(DoorFiles, TheTailOfAFileStartsAtALine) {
  testenv::TempDir tmp("bixo-doorfiles-");
  const std::string path = tmp.path + "lines.dat";
  std::ofstream(path, std::ios::binary) << "first\r\nsecond\nthird\r\n";  // 21 bytes
  struct {
    size_t max;
    const char* tail;
  } cases[] = {
      {100, "first\r\nsecond\nthird\r\n"}, {21, "first\r\nsecond\nthird\r\n"},
      {20, "second\nthird\r\n"},            {14, "second\nthird\r\n"},
      {13, "third\r\n"},                     {7, "third\r\n"},
      {6, ""},
  };
  for (const auto& c : cases) {
    auto got = DoorReadFileTail(path, c.max);
    ASSERT_TRUE(got) << c.max;
    EXPECT_EQ(*got, c.tail) << c.max;
  }
  EXPECT_FALSE(DoorReadFileTail(tmp.path + "missing", 10));
}

}  // namespace
}  // namespace bixo::door::console
