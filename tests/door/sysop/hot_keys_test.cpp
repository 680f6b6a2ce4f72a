// The sysop's hot keys, run from the hot-key table as key input would run them, with scripted
// local keys, the fake clock and a temporary RemoteAccess system directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/door/session/door_lifecycle.h>
#include "door/session/session_guard.h"
#include "door/session/hot_keys.h"
#include <bixo/door/sysop/status_line.h>
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/remote_caller.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_env.h"
#include <bixo/util/text_helpers.h>

namespace {

using bixo::door::console::keys;
using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;

enum : uint8_t {
  kAltQ = 16, kAltO = 24, kAltS = 31, kAltG = 34, kAltH = 35, kAltJ = 36, kAltL = 38,
  kAltN = 49, kUp = 72, kDown = 80,
};

std::string ScreenRow(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(bixo::platform::CellAt(c, row).ch);
  return s;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the handler of an extended key code, as key input would; the exit code when it ended the
// door, else -1.
int Press(uint8_t code) {
  bixo::door::console::HotKeyHandler h = keys.HotKeyTable[code];
  EXPECT_NE(h, nullptr) << int(code);
  if (!h) return -1;
  return testenv::RunUntilHalt(h);
}

std::vector<uint16_t> warnings;
void RecordWarning(uint16_t minutesLeft) { warnings.push_back(minutesLeft); }

class HotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::ResetDoor();
    warnings.clear();
    dir_ = testenv::MakeTempDir("bixo-hotkeys-");
    Lib.RaSystemDir = dir_.string() + "/";
    Lib.LocalMode = true;
    namespace cfg = bixo::door::core::raconfig;
    bixo::door::core::WritableRaConfig().SetStr(cfg::LogFileName, (dir_ / "RA.LOG").string());
    bixo::door::core::WritableRaConfig().SetU8(cfg::StatusFg, 15);
    bixo::door::core::WritableRaConfig().SetU8(cfg::StatusBg, 1);
    // Paging hours that are never now: the page tag follows PAGESTAT.RA alone.
    for (int day = 0; day < 7; ++day) {
      bixo::door::core::WritableRaConfig().SetStr(cfg::PagingStart[day], "03:00");
      bixo::door::core::WritableRaConfig().SetStr(cfg::PagingEnd[day], "03:01");
    }
    WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserName, "Jan Jansen");
    WritableExitInfo().SetSecurity(100);
    WritableExitInfo().SetTimeLeft(30);
    WritableExitInfo().SetElapsedToday(10);
    WritableExitInfo().SetStatusLinePage(10);
    bixo::door::sysop::DrawStatusLine(1);
    bixo::door::session::guard.TimeWarningHook = RecordWarning;
    bixo::door::session::CheckSession();
    bixo::door::session::InstallSysopKeys();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(HotKeysTest, TableHoldsExactlyTheSysopKeys) {
  keys.HotKeyTable[46] = +[] {};
  keys.HotKeysEnabled = false;
  bixo::door::session::InstallSysopKeys();
  EXPECT_TRUE(keys.HotKeysEnabled);
  const std::vector<int> filled = {kAltQ, kAltO, kAltS, kAltG, kAltH, kAltL, kAltN, kUp, kDown};
  for (int code = 0; code < bixo::door::console::kHotKeyCount; ++code) {
    bool expected = std::find(filled.begin(), filled.end(), code) != filled.end();
    EXPECT_EQ(keys.HotKeyTable[code] != nullptr, expected) << code;
  }
  // Alt-C, Alt-E, Alt-J and Alt-F1..F10 reach the program as ordinary keys.
  for (int code : {46, 18, int(kAltJ), 104, 113}) EXPECT_EQ(keys.HotKeyTable[code], nullptr);
}

TEST_F(HotKeysTest, QuitAndLocalHangUpEndTheDoor) {
  EXPECT_EQ(Press(kAltQ), 0);
  EXPECT_EQ(Press(kAltH), 0);
}

// Alt-S: typed digits replace the old level, Backspace drops a digit, Escape keeps the level,
// a digit that would pass 65535 is ignored, other keys are ignored.
TEST_F(HotKeysTest, NewSecurityLevel) {
  struct Case {
    uint16_t level;
    std::string typed;
    uint16_t result;
  };
  const Case cases[] = {
      {100, "50\r", 50},     {100, "\b\r", 10},    {100, "\x1b", 100},  {100, "5\x1b", 100},
      {100, "65536\r", 6553}, {100, "x7q\r", 7},    {100, "\r", 100},    {100, "1\b\b9\r", 9},
      {0, "65535\r", 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    WritableExitInfo().SetSecurity(c.level);
    bixo::platform::CellAt(0, 24).ch = '#';
    bixo::platform::ScriptKeys(c.typed);
    EXPECT_EQ(Press(kAltS), -1);
    EXPECT_EQ(WritableExitInfo().Security(), c.result);
    EXPECT_FALSE(bixo::platform::BiosKeyAvailable());
    // The status line is back, showing the level.
    EXPECT_EQ(ScreenRow(24).substr(0, 15),
              "Security: " + bixo::util::PadRightSpaces(std::to_string(c.result), 5));
  }
}

// Alt-O: H, O or N (either case) go to PAGESTAT.RA as 1, 2 or 3 and the page tag follows.
TEST_F(HotKeysTest, PagingOptions) {
  const auto pageStat = dir_ / "PageStat.RA";
  bixo::platform::ScriptKeys("xn");
  EXPECT_EQ(Press(kAltO), -1);
  EXPECT_EQ(ReadFile(pageStat), "3\r\n");
  EXPECT_EQ(ScreenRow(23).substr(58, 9), "[PAGE ON]");

  bixo::platform::ScriptKeys("O");
  Press(kAltO);
  EXPECT_EQ(ReadFile(pageStat), "2\r\n");
  EXPECT_EQ(ScreenRow(23).substr(58, 10), "[PAGE OFF]");

  bixo::platform::ScriptKeys("\x1b");
  Press(kAltO);
  EXPECT_EQ(ReadFile(pageStat), "2\r\n");

  bixo::platform::ScriptKeys("h");
  Press(kAltO);
  EXPECT_EQ(ReadFile(pageStat), "1\r\n");
}

// What the sysop sees while a status-row prompt waits: captured before each wait, when the
// next key is typed. The first key comes only after a minute of waiting, in which the session
// guard does not run.
struct PromptWatch {
  bool armed = false;
  std::string keys;   // typed one per capture
  int waits = 0;
  std::vector<std::string> rows24, rows25;
  uint8_t attr = 0;
};
PromptWatch watch;
void WatchPrompt() {
  if (!watch.armed) return;
  ++watch.waits;
  std::string r24 = ScreenRow(23), r25 = ScreenRow(24);
  if (watch.rows24.empty() || watch.rows24.back() != r24) {
    watch.rows24.push_back(r24);
    watch.rows25.push_back(r25);
    watch.attr = bixo::platform::CellAt(0, 23).attr;
  }
  if (watch.waits < 1100 || watch.keys.empty()) return;
  bixo::platform::ScriptKeys(watch.keys.substr(0, 1));
  watch.keys.erase(0, 1);
}

TEST_F(HotKeysTest, PromptsOnTheStatusRowsWhileWaiting) {
  bixo::platform::AddFlushHook(WatchPrompt);  // once per hook; every test's reset drops it
  const std::string blank(80, ' ');

  watch = PromptWatch{};
  watch.keys = "42\r";
  watch.armed = true;
  Press(kAltS);
  watch.armed = false;
  EXPECT_EQ(watch.rows24, (std::vector<std::string>{
                              bixo::util::PadRightSpaces("Enter new security: 100_", 80),
                              bixo::util::PadRightSpaces("Enter new security: 4_", 80),
                              bixo::util::PadRightSpaces("Enter new security: 42_", 80)}));
  for (const std::string& r : watch.rows25) EXPECT_EQ(r, blank);
  EXPECT_EQ(watch.attr, 0x1F);
  EXPECT_EQ(WritableExitInfo().Security(), 42);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 30);  // the minute waited is not taken meanwhile

  watch = PromptWatch{};
  watch.keys = "n";
  watch.armed = true;
  Press(kAltO);
  watch.armed = false;
  ASSERT_EQ(watch.rows24.size(), 1u);
  EXPECT_EQ(watch.rows24[0],
            bixo::util::PadRightSpaces("Paging options: Paging Hours/Off/oN. (H/O/N)", 80));
  EXPECT_EQ(watch.rows25[0], blank);
  EXPECT_EQ(watch.attr, 0x1F);
}

// With the status line locked (as the game has it), Alt-O and Alt-S leave everything alone and
// Alt-N toggles "sysop next" without drawing.
TEST_F(HotKeysTest, LockedStatusLine) {
  Lib.StatusLineLocked = true;
  std::string rows = bixo::platform::ScreenText(24, 25);
  bixo::platform::ScriptKeys("5\r");
  Press(kAltS);
  Press(kAltO);
  EXPECT_TRUE(bixo::platform::BiosKeyAvailable());
  EXPECT_EQ(WritableExitInfo().Security(), 100);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PageStat.RA"));

  Press(kAltN);
  EXPECT_TRUE(WritableExitInfo().SysopNext());
  EXPECT_EQ(bixo::platform::ScreenText(24, 25), rows);

  Press(kUp);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 31);
  WritableExitInfo().SetStatusLinePage(3);
  Press(kDown);
  EXPECT_EQ(WritableExitInfo().StatusLinePage(), 3);
}

TEST_F(HotKeysTest, SysopNextShowsOnPageOne) {
  bixo::door::sysop::DrawStatusLine(3);
  Press(kAltN);
  EXPECT_TRUE(WritableExitInfo().SysopNext());
  EXPECT_EQ(WritableExitInfo().StatusLinePage(), 1);
  EXPECT_EQ(ScreenRow(24).substr(38, 4), "[SN]");
  Press(kAltN);
  EXPECT_FALSE(WritableExitInfo().SysopNext());
  EXPECT_EQ(ScreenRow(24).substr(38, 4), "    ");
}

// The arrows: a minute more, or a whole minute taken at once with its warning.
TEST_F(HotKeysTest, TimeKeys) {
  bixo::door::sysop::DrawStatusLine(3);
  Press(kUp);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 31);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 9);
  EXPECT_EQ(WritableExitInfo().StatusLinePage(), 1);
  EXPECT_EQ(ScreenRow(24).substr(16, 14), "Time: 31 mins ");

  bixo::door::session::guard.MinuteTicks = 500;
  Press(kDown);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 30);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 10);
  EXPECT_EQ(bixo::door::session::guard.MinuteTicks, 0);  // the part already counted is dropped
  EXPECT_EQ(warnings, std::vector<uint16_t>{30});
  EXPECT_EQ(ScreenRow(24).substr(16, 14), "Time: 30 mins ");
}

TEST_F(HotKeysTest, DownWithOneMinuteLeftEndsTheDoor) {
  WritableExitInfo().SetTimeLeft(1);
  bixo::door::session::guard.TimeWarningHook = bixo::door::session::DefaultTimeWarningHook;
  EXPECT_EQ(Press(kDown), 0);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 0);
  EXPECT_NE(bixo::platform::ScreenText().find("Sorry, daily time limit exceeded"), std::string::npos);
}

// Alt-L: security 0, the lock-out message, the log line, and no time left.
TEST_F(HotKeysTest, LockOut) {
  EXPECT_EQ(Press(kAltL), 0);
  EXPECT_EQ(WritableExitInfo().Security(), 0);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 0);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 40);
  EXPECT_NE(bixo::platform::ScreenText().find(
                "Sorry, but your access to this system has been suspended by the sysop."),
            std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "RA.LOG").find("User disconnected after lockout message."),
            std::string::npos);
}

// Alt-L with a LockOut file: the file is shown (in the caller's variant) instead of prompt 37,
// and the door goes on to its end as without one.
TEST_F(HotKeysTest, LockOutShowsTheLockOutFile) {
  bixo::door::core::WritableRaConfig().SetStr(bixo::door::core::raconfig::TextFileDir, dir_.string());   // the BBS's text directory
  { std::ofstream(dir_ / "LOCKOUT.ASC") << "plain text"; }
  { std::ofstream(dir_ / "lockout.ans") << "Go away.\r\n"; }
  EXPECT_EQ(Press(kAltL), 0);
  const std::string screen = bixo::platform::ScreenText();
  EXPECT_NE(screen.find("Go away."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("plain text"), std::string::npos);
  EXPECT_EQ(screen.find("Sorry, but your access"), std::string::npos);
  EXPECT_EQ(WritableExitInfo().Security(), 0);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 0);
  EXPECT_NE(ReadFile(dir_ / "RA.LOG").find("User disconnected after lockout message."),
            std::string::npos);
}

// LineNoise: high draws are drawn again up to twice, and characters that start codes or stop
// the line are never sent.
TEST(LineNoiseTest, DrawRules) {
  static std::vector<uint32_t> script;
  static size_t at;
  auto scripted = +[](uint32_t n) -> uint32_t {
    EXPECT_EQ(n, 255u);
    uint32_t v = script[at % script.size()];
    ++at;
    return v;
  };
  // 200 -> 100 -> 40: the third draw stands; 1 and 96 start over; 5 stands at once.
  script = {200, 100, 40, 1, 33, 34, 96, 5};
  at = 0;
  std::string s = bixo::door::session::LineNoiseText(scripted);
  ASSERT_EQ(s.size(), 51u);
  EXPECT_EQ(uint8_t(s[0]), 40);
  EXPECT_EQ(uint8_t(s[1]), 5);

  // Every value in turn: none of the excluded characters comes out.
  script.clear();
  for (uint32_t v = 0; v < 255; ++v) script.push_back(v);
  at = 0;
  s = bixo::door::session::LineNoiseText(scripted);
  ASSERT_EQ(s.size(), 51u);
  for (char c : s) {
    for (int bad : {1, 6, 11, 12, 17, 19, 22, 23, 25, 26, 96}) EXPECT_NE(uint8_t(c), bad);
  }
}

// A remote session for the keys that act on the line: DoorStart in a temporary BBS tree, the
// caller on the far end of a socket pair handed to the door as COM1.
class RemoteHotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::ResetDoor();
    ASSERT_TRUE(caller_.StartDoor(bbs_));
  }

  uint16_t Stored(bixo::door::core::Field f) {
    const size_t at = f.offset;
    std::vector<uint8_t> b = bbs_.Read("EXITINFO.BBS");
    EXPECT_EQ(b.size(), 2363u);
    return b.size() > at + 1 ? uint16_t(b[at] | b[at + 1] << 8) : 0;
  }

  testenv::BbsTree bbs_;
  testenv::RemoteCaller caller_;  // after bbs_: the door is reset before the tree goes
};

// Alt-H: DTR drops and the handler returns; the session guard then finds the carrier gone and
// ends the door.
TEST_F(RemoteHotKeysTest, HangUpEndsThroughTheCarrier) {
  EXPECT_EQ(Press(kAltH), -1);
  std::string got;
  EXPECT_TRUE(caller_.ReadToHangUp(got));
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::session::CheckSession(); }), 0);
  EXPECT_NE(bbs_.ReadText("RA.LOG").find("RA01 Carrier lost.\r\n"), std::string::npos);
}

// Alt-L: the caller reads the lock-out text, then the line drops; the session record goes back
// with security 0 and no time left.
TEST_F(RemoteHotKeysTest, LockOutHangsUpWithNoTimeLeft) {
  uint16_t timeLeft = WritableExitInfo().TimeLeft();
  int16_t elapsed = WritableExitInfo().ElapsedToday();
  EXPECT_EQ(Press(kAltL), 0);
  std::string got;
  EXPECT_TRUE(caller_.ReadToHangUp(got));
  EXPECT_NE(got.find("Sorry, but your access to this system has been suspended by the sysop."),
            std::string::npos)
      << got;
  EXPECT_EQ(Stored(bixo::door::core::exitinfo::Security), 0);
  EXPECT_EQ(Stored(bixo::door::core::exitinfo::TimeLeft), 0);
  EXPECT_EQ(int16_t(Stored(bixo::door::core::exitinfo::ElapsedToday)), elapsed + timeLeft);
  EXPECT_NE(bbs_.ReadText("RA.LOG").find("User disconnected after lockout message."),
            std::string::npos);
  EXPECT_EQ(bbs_.ReadText("RA.LOG").find("Carrier lost."), std::string::npos);
}

// Alt-L with a LockOut file: the caller reads the file before the line drops.
TEST_F(RemoteHotKeysTest, LockOutFileReachesTheCaller) {
  bbs_.Put("LockOut.ASC", "Your account is closed, \x06" "A.\r\n");
  EXPECT_EQ(Press(kAltL), 0);
  std::string got;
  EXPECT_TRUE(caller_.ReadToHangUp(got));
  EXPECT_NE(got.find("Your account is closed, Sysop Demo."), std::string::npos) << got;
  EXPECT_EQ(got.find("Sorry, but your access"), std::string::npos) << got;
  EXPECT_EQ(Stored(bixo::door::core::exitinfo::Security), 0);
}

}  // namespace
