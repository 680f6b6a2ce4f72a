// The real program in a real terminal, started from a copy of the committed demo BBS as ./play
// does: it takes the session over, and quitting from the menu hands it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>

#include "tests/support/bbs_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/tree_paths.h"
#include "tools/lib/bbs_files.h"

namespace {

namespace fs = std::filesystem;

// The stamp the door writes at the end: a length byte and HH:MM.
constexpr bixo::door::core::Field kStamp = bixo::door::core::exitinfo::TimeOfCreation;
constexpr size_t kStampEnd = kStamp.offset + kStamp.Size();

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class DemoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::path(testenv::BuildDir()) / "raptoets";
    dir = testenv::MakeTempDir("bixo-demo-");
    fs::copy(fs::path(testenv::SourceDir()) / "demo" / "bbs", dir, fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  fs::path program, dir;
};

// Local mode from the demo BBS: the menu comes up, the node's USERDOES file is there while the
// door runs; "4" ends it with exit code 0, EXITINFO.BBS rewritten with only TimeOfCreation
// changed, and no USERDOES file left behind.
TEST_F(DemoRunTest, QuitFromMenuHandsTheSessionBack) {
  auto before = ReadAll(dir / "EXITINFO.BBS");
  ASSERT_EQ(before.size(), 2363u);
  // A stamp no clock can give, so a record that was not written back shows.
  std::copy_n("--:--", 5, before.begin() + kStamp.offset + 1);
  {
    std::ofstream f(dir / "EXITINFO.BBS", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size()));
  }
  tmuxtest::Session s;
  ASSERT_TRUE(tmuxtest::Start(s, "cd '" + dir.string() + "' && RA='" + dir.string() + "' exec '" +
                                     program.string() + "'"));
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Stoppen", 20000)) << tmuxtest::Capture(s);
  EXPECT_TRUE(fs::exists(dir / "UserDoes.1"));
  std::string screen = tmuxtest::Capture(s);
  EXPECT_NE(screen.find("Sysop Demo"), std::string::npos) << screen;
  tmuxtest::SendKeys(s, "4");
  int status = -1;
  ASSERT_TRUE(tmuxtest::WaitForExit(s, 20000, &status)) << tmuxtest::Capture(s);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir / "UserDoes.1"));
  auto after = ReadAll(dir / "EXITINFO.BBS");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    if (i < kStamp.offset || i >= kStampEnd) {
      EXPECT_EQ(after[i], before[i]) << "offset " << i;
    }
  }
  // HH:MM of the moment it was written.
  std::string stamp(after.begin() + kStamp.offset + 1, after.begin() + kStampEnd);
  EXPECT_EQ(after[kStamp.offset], 5);
  EXPECT_TRUE(stamp.size() == 5 && stamp[2] == ':' && isdigit(uint8_t(stamp[0])) &&
              isdigit(uint8_t(stamp[4])))
      << stamp;
}

// A caller on standard input and output (BIXO_COM1=stdio): the sysop's screen and keyboard
// go to the terminal named by BIXO_CONSOLE, the caller's terminal gets the game.
TEST_F(DemoRunTest, StdioLineShowsSysopScreenOnConsole) {
  testenv::BbsTree bbs;
  bbs.layout.baud = 2400;
  bbs.layout.comLine = "COM1";
  bbs.Write();
  tmuxtest::Session sysop, caller;
  ASSERT_TRUE(tmuxtest::Start(sysop, "exec sleep 600"));
  std::string tty = tmuxtest::Query(sysop, "#{pane_tty}");
  ASSERT_FALSE(tty.empty());
  ASSERT_TRUE(tmuxtest::Start(caller, "cd '" + bbs.dir + "' && BIXO_COM1=stdio BIXO_CONSOLE='" +
                                          tty + "' RA='" + bbs.dir + "' exec '" +
                                          program.string() + "'"));
  ASSERT_TRUE(tmuxtest::WaitForText(caller, "Stoppen", 20000)) << tmuxtest::Capture(caller);
  ASSERT_TRUE(tmuxtest::WaitForText(sysop, "Security: 100", 20000)) << tmuxtest::Capture(sysop);
  EXPECT_EQ(tmuxtest::Capture(caller).find("Security: 100"), std::string::npos)
      << "the status line is the sysop's alone";
  EXPECT_NE(tmuxtest::Capture(sysop).find("Stoppen"), std::string::npos);
  tmuxtest::SendKeys(caller, "4");
  int status = -1;
  ASSERT_TRUE(tmuxtest::WaitForExit(caller, 20000, &status)) << tmuxtest::Capture(caller);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
}

}  // namespace

namespace {

// The committed demo BBS is what the generator writes today (make_demo_bbs --portable).
TEST(DemoTree, CommittedTreeMatchesGenerator) {
  fs::path gen = testenv::MakeTempDir("bixo-gen-");
  ASSERT_TRUE(tools::WriteBbsTree(gen.string(), tools::DemoLayout("")));
  fs::path committed = fs::path(testenv::SourceDir()) / "demo" / "bbs";
  std::vector<std::string> names, committedNames;
  for (const auto& e : fs::directory_iterator(gen)) names.push_back(e.path().filename());
  for (const auto& e : fs::directory_iterator(committed)) committedNames.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::sort(committedNames.begin(), committedNames.end());
  EXPECT_EQ(names, committedNames);
  for (const auto& n : names)
    EXPECT_EQ(ReadAll(gen / n), ReadAll(committed / n)) << n << ": run make_demo_bbs --portable demo/bbs";
  fs::remove_all(gen);
}

// A path longer than the field that holds it is refused, not written cut: the door would look
// for its files somewhere else. Nothing is written then.
TEST(DemoTree, APathLongerThanItsFieldIsRefused) {
  testenv::TempDir tmp("bixo-gen-");
  const std::string fits(60, 'a'), tooLong(61, 'a');
  struct Case {
    const char* what;
    void (*set)(tools::BbsLayout&, const std::string&);
  } cases[] = {
      {"system directory", [](tools::BbsLayout& l, const std::string& p) { l.systemDir = p; }},
      {"log file", [](tools::BbsLayout& l, const std::string& p) { l.logFile = p; }},
      {"semaphore directory", [](tools::BbsLayout& l, const std::string& p) { l.semaphoreDir = p; }},
      {"prompt file", [](tools::BbsLayout& l, const std::string& p) { l.languages[0].ralFile = p; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools::BbsLayout layout = tools::DemoLayout(tmp.path);
    c.set(layout, fits);
    EXPECT_TRUE(tools::PathsTooLong(layout).empty());
    c.set(layout, tooLong);
    EXPECT_EQ(tools::PathsTooLong(layout).size(), 1u);
    const std::string dir = tmp.path + "tree/";
    EXPECT_FALSE(tools::WriteBbsTree(dir, layout));
    EXPECT_FALSE(fs::exists(dir));
  }
}

}  // namespace
