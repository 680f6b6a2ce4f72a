// DOS path mapping against real files in a temporary directory: separators, collapsing, drive
// letters, matching without regard to case and names that do not exist yet.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <bixo/platform/files.h>
#include "tests/support/temp_dir.h"
#include <bixo/util/text_helpers.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary tree with deliberately mixed-case names, so a mapped path can
// only match if it took its spelling from the disk. The current directory and the drive settings
// belong to the whole process, so they are saved or cleared around each test.
class DosPaths : public ::testing::Test {
 protected:
  std::string root;  // the temporary directory, without a '/' at the end
  std::string cwd;

  void SetUp() override {
    root = testenv::MakeTempDir("bixo_paths_");
    fs::create_directories(root + "/Logs");
    fs::create_directories(root + "/RA/Nodes/node1");
    Touch("/Logs/RA.log");
    Touch("/RA/Config.Ra");
    Touch("/RA/Nodes/node1/ExitInfo.bbs");
    cwd = fs::current_path();
    // A drive setting inherited from the caller's environment would send the C: and D: cases
    // elsewhere.
    unsetenv("BIXO_DRIVE_C");
    unsetenv("BIXO_DRIVE_D");
  }
  void TearDown() override {
    // Leave the tree before deleting it: a test may have moved into root/RA, and the next SetUp
    // could not read a current directory that is gone.
    fs::current_path(cwd);
    unsetenv("BIXO_DRIVE_C");
    fs::remove_all(root);
  }
  // The parent directory must already exist, since a stream that fails to open reports nothing
  // here.
  void Touch(const std::string& rel) { std::ofstream(root + rel) << "x"; }
  static std::string Back(std::string s) {  // the same path with backslashes
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }
};

// Repeated separators and "." components vanish, while ".." stays in the result and the lookup
// goes on behind it. The last case ends the path at its NUL byte, so "junk" is dropped.
TEST_F(DosPaths, ExistingComponentsFoundWithoutRegardToCase) {
  struct { std::string in, want; } cases[] = {
      {root + "/Logs/RA.log", root + "/Logs/RA.log"},
      {root + "/LOGS/RA.LOG", root + "/Logs/RA.log"},
      {root + "/logs/ra.log", root + "/Logs/RA.log"},
      {bixo::util::UpperCase(root + "/Logs/RA.log"), root + "/Logs/RA.log"},  // even /TMP
      {Back(root) + "\\LOGS\\RA.LOG", root + "/Logs/RA.log"},
      {root + "\\ra/NODES\\\\NODE1//exitinfo.BBS", root + "/RA/Nodes/node1/ExitInfo.bbs"},
      {root + "/./ra/./config.ra", root + "/RA/Config.Ra"},
      {root + "//RA///", root + "/RA/"},  // a trailing separator stays
      {bixo::util::AddBackslash(root + "/ra/"), root + "/RA/"},  // "/srv/bbs/\"
      {root + "/RA/NODES/../config.ra", root + "/RA/Nodes/../Config.Ra"},
      {root + "/ra/config.ra" + std::string(1, '\0') + "junk", root + "/RA/Config.Ra"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(bixo::platform::MapPath(c.in), c.want) << c.in;
    EXPECT_EQ(bixo::platform::MapPath(c.want), c.want) << "mapping twice changes nothing";
  }
}

// From the first component not found, the rest keeps its case and only the separators change:
// "\ra\NoDir\Sub" becomes "/RA/NoDir/Sub".
TEST_F(DosPaths, MissingPartsKeptAsGivenInTheDirectoryFound) {
  struct { std::string in, want; } cases[] = {
      {root + "\\LOGS\\New.Log", root + "/Logs/New.Log"},
      {root + "\\ra\\NoDir\\Sub\\FILE.TXT", root + "/RA/NoDir/Sub/FILE.TXT"},
      {root + "/ra/config.ra/x", root + "/RA/Config.Ra/x"},  // a file is no directory
  };
  for (auto& c : cases) {
    EXPECT_EQ(bixo::platform::MapPath(c.in), c.want) << c.in;
    EXPECT_EQ(bixo::platform::MapPath(c.want), c.want) << "mapping twice changes nothing";
  }
}

TEST_F(DosPaths, DriveLettersThroughTheirSetting) {
  // The setting ends in a slash, yet "C:\CONFIG.RA" must come out with a single one after RA.
  setenv("BIXO_DRIVE_C", (root + "/RA/").c_str(), 1);
  struct { std::string in, want; } cases[] = {
      {"C:\\CONFIG.RA", root + "/RA/Config.Ra"},
      {"c:\\nodes\\node1\\exitinfo.bbs", root + "/RA/Nodes/node1/ExitInfo.bbs"},
      {"C:\\", root + "/RA/"},
      {"C:", root + "/RA/"},
      // D: has no setting: the letter is dropped and the path taken as it stands.
      {"D:" + Back(root) + "\\LOGS\\RA.LOG", root + "/Logs/RA.log"},
  };
  for (auto& c : cases) EXPECT_EQ(bixo::platform::MapPath(c.in), c.want) << c.in;
}

// A relative path stays relative, without root in front, and an empty one stays empty.
TEST_F(DosPaths, RelativeToTheCurrentDirectory) {
  fs::current_path(root + "/RA");
  struct { std::string in, want; } cases[] = {
      {"CONFIG.RA", "Config.Ra"},
      {"nodes\\NODE1\\EXITINFO.BBS", "Nodes/node1/ExitInfo.bbs"},
      {"..\\LOGS\\ra.log", "../Logs/RA.log"},
      {"D:nodes", "Nodes"},
      {"newfile.dat", "newfile.dat"},
      {".", "."},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(bixo::platform::MapPath(c.in), c.want) << c.in;
}

// Needs a file system that tells case apart, as three spellings share one directory. "RA.LOG"
// matches none exactly, so "RA.log" wins: its 'A' (0x41) sorts before the 'a' (0x61) of the other
// two.
TEST_F(DosPaths, ExactNameWinsThenTheFirstInByteOrder) {
  Touch("/Logs/ra.log");
  Touch("/Logs/Ra.Log");
  EXPECT_EQ(bixo::platform::MapPath(root + "/Logs/ra.log"), root + "/Logs/ra.log");
  EXPECT_EQ(bixo::platform::MapPath(root + "/Logs/RA.log"), root + "/Logs/RA.log");
  EXPECT_EQ(bixo::platform::MapPath(root + "/Logs/RA.LOG"), root + "/Logs/RA.log");
}

}  // namespace
