// The real door against callers and files that do not play along: a caller who pastes far more
// than the key ring holds, a caller who reads nothing, a log that is a FIFO nobody reads, and a
// USERON.BBS that never ends. The door keeps to its own pace, keeps the sysop's keys working,
// and hands the session back within seconds whatever the other side does.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/door_rig.h"
#include "tools/lib/standin_process.h"

namespace e2e {
namespace {

constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\nab\r\n";

bool MenuShown(const VtermTerminal& t) {
  return t.RowContains(20, "1. Start spel") && t.RowContains(20, "4. Stoppen");
}

tools::CallerSetup Caller(const char* name) {
  tools::CallerSetup c;
  c.name = name;
  return c;
}

using tools::CpuTicks;

// A paste of 1,500 keys at the menu: the ring takes 250 and the rest waits in the socket. The
// door spends on it no more than on the same time idle (keys it has no room for cost nothing).
TEST(HostileLine, APasteOfFifteenHundredKeysCostsNoMoreThanIdling) {
  DoorInstall install(kOnlyAb);
  RemoteSession s(install, Caller("Paste Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, 20000));
  const int windowMs = 2000;
  long start = CpuTicks(s.pid());
  s.WaitFor([] { return false; }, windowMs);
  long idle = CpuTicks(s.pid()) - start;
  // '9' is a menu key that only brings the menu back: one key per half-second menu cycle.
  s.Type(std::string(1500, '9'));
  start = CpuTicks(s.pid());
  s.WaitFor([] { return false; }, windowMs);
  long pasted = CpuTicks(s.pid()) - start;
  RecordProperty("IdleTicks", int(idle));
  RecordProperty("PasteTicks", int(pasted));
  EXPECT_LE(pasted, idle + 10) << "idle " << idle << " ticks, with the paste " << pasted;
  EXPECT_FALSE(s.exited());
  s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitExit(10000));
}

// A caller whose terminal reads nothing: the door's output fills the socket at once. The
// sysop's keys still act, and every end hands the session back within five seconds.
enum class End { AltH, AltHThenSigterm, Sigterm };

class ReadsNothing : public ::testing::TestWithParam<End> {};

TEST_P(ReadsNothing, TheSessionEndsWithinSecondsAndIsHandedBack) {
  DoorInstall install(kOnlyAb);
  RemoteSession s(install, Caller("Deaf Caller"), "utf8", {}, 1);  // the smallest send buffer
  ASSERT_TRUE(s.started());
  s.callerReads = false;
  // The title screen alone fills the socket; the sysop's screen shows the menu behind it.
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.sysopScreen); }, 20000))
      << s.sysopScreen.Text(0, 24);
  // The menu's colours change every half second: once the bytes waiting in the socket have
  // not grown for a second and a half, the door is held in a send.
  auto queued = [&] {
    int n = 0;
    ioctl(s.lineFd(), FIONREAD, &n);
    return n;
  };
  bool held = false;
  for (int tries = 0; tries < 20 && !held; ++tries) {
    const int before = queued();
    held = !s.WaitFor([&] { return queued() != before; }, 1500) && before > 0;
  }
  ASSERT_TRUE(held) << queued() << " bytes queued";
  if (GetParam() != End::Sigterm) s.SysopType("\x1bh");  // Alt-H: hang up
  if (GetParam() != End::AltH) s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitExit(5000)) << "the door was still running 5 s after the end was asked for";
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
  if (GetParam() == End::AltH) {
    EXPECT_NE(install.Log().find("Carrier lost."), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, ReadsNothing,
                         ::testing::Values(End::AltH, End::AltHThenSigterm, End::Sigterm),
                         [](const auto& info) {
                           switch (info.param) {
                             case End::AltH: return "AltH";
                             case End::AltHThenSigterm: return "AltHThenSigterm";
                             default: return "Sigterm";
                           }
                         });

// A display begins by waiting until the caller has read what came before it. While it waits for
// a caller who reads nothing, the sysop's keys and the guard still act: Alt-Q, or the Down arrow
// taking the last minute, ends the door within seconds, not after the wait's half minute.
class DisplayWaits : public ::testing::TestWithParam<bool> {};

TEST_P(DisplayWaits, TheSysopsKeysStillEndTheDoor) {
  const bool timeUp = GetParam();
  DoorInstall install("", "oneliners");
  std::ofstream(install.progDir + "ONELINER.ANS", std::ios::binary) << "The sysop's welcome\r\n";
  tools::CallerSetup who = Caller("Deaf Caller");
  who.timeLeft = 1;
  RemoteSession s(install, who, "utf8", {}, 1);
  ASSERT_TRUE(s.started());
  s.callerReads = false;
  // The first clear is on the sysop's screen; the welcome waits behind the caller's line.
  ASSERT_TRUE(s.WaitFor([&] { return s.consoleBytes.find("\x1b[2J") != std::string::npos; }, 20000));
  EXPECT_FALSE(s.WaitFor([&] { return s.sysopScreen.Contains("The sysop's welcome"); }, 1500))
      << "the display did not wait for the caller";
  s.SysopType(timeUp ? "\x1b[B" : "\x1bq");
  ASSERT_TRUE(s.WaitExit(5000)) << "still running 5 s after the sysop's key";
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
  if (timeUp) {
    EXPECT_EQ(s.ExitInfoNow().TimeLeft(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, DisplayWaits, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TimeUp" : "AltQ"; });

// The BBS's log is a FIFO whose reader has gone: the log line of the lost carrier is skipped,
// and the door still ends and writes the session record back.
TEST(HostileFiles, AFifoLogIsSkipped) {
  DoorInstall install(kOnlyAb);
  std::filesystem::remove(tools::LogPath(install.root));
  ASSERT_EQ(mkfifo(tools::LogPath(install.root).c_str(), 0644), 0);
  RemoteSession s(install, Caller("Fifo Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, 20000));
  s.HangUp();
  ASSERT_TRUE(s.WaitExit(10000)) << "the door hung at the log line of the lost carrier";
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
}

// USERON.BBS that never ends (/dev/zero in its place) is not read: the door starts as without
// the file and the caller plays.
TEST(HostileFiles, AnEndlessUseronIsNotRead) {
  DoorInstall install(kOnlyAb);
  const std::string useron = tools::SystemDir(install.root) + "USERON.BBS";
  std::filesystem::remove(useron);
  ASSERT_EQ(symlink("/dev/zero", useron.c_str()), 0);
  RemoteSession s(install, Caller("Zero Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, 20000))
      << "no menu: the door is still reading USERON.BBS";
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(10000));
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
}

// A DORINFO1.DEF that never ends (/dev/zero in its place) gives no port: the door cannot open
// the line and ends with the driver's message, after a line that names the file and says what
// is wrong with it, which the log keeps.
TEST(HostileFiles, AnEndlessDorInfoIsNamedWithTheReason) {
  DoorInstall install(kOnlyAb);
  tools::CallerSetup caller = Caller("Zero Caller");
  const std::string dorInfo = tools::NodeDir(install.root, caller.node) + "DORINFO1.DEF";
  std::filesystem::create_directories(tools::NodeDir(install.root, caller.node));
  ASSERT_EQ(symlink("/dev/zero", dorInfo.c_str()), 0);
  RemoteSession s(install, caller);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitExit(10000));
  const std::string why = "Cannot read DORINFO1.DEF " + dorInfo + ": it is a character device, not a plain file";
  std::string shown = s.sysopScreen.Dump();
  std::erase(shown, '\n');
  EXPECT_NE(shown.find(why), std::string::npos) << s.sysopScreen.Dump();
  EXPECT_NE(shown.find("Unable to initialize fossil driver!!"), std::string::npos) << s.sysopScreen.Dump();
  EXPECT_NE(install.Log().find(why), std::string::npos) << install.Log();
}

// raptoets.sco that is a FIFO: the top 10 cannot be read, and the door says which file it is
// and that it is no plain file, on the sysop's screen and in the log, rather than the system's
// "Invalid argument".
TEST(HostileFiles, AFifoScoreFileIsNamedWithTheReason) {
  DoorInstall install(kOnlyAb);
  const std::string score = install.progDir + "raptoets.sco";
  std::filesystem::remove(score);
  ASSERT_EQ(mkfifo(score.c_str(), 0644), 0);
  RemoteSession s(install, Caller("Fifo Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, 20000));
  s.Type("2");
  ASSERT_TRUE(s.WaitExit(10000));
  const std::string why = "Cannot open the score table " + score + ": it is a FIFO, not a plain file";
  std::string shown = s.sysopScreen.Dump();
  std::erase(shown, '\n');
  EXPECT_NE(shown.find(why), std::string::npos) << s.sysopScreen.Dump();
  EXPECT_NE(install.Log().find(why), std::string::npos) << install.Log();
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
}

// A name in the top 10 that asks the viewer's terminal for its cursor position: the caller's
// UTF-8 terminal is sent ESC's glyph (the left arrow) in its place, so it answers
// nothing and one "2" is one top 10.
TEST(HostileFiles, ANameThatAsksTheTerminalIsShownNotSent) {
  DoorInstall install(kOnlyAb);
  std::string table(440, '\0');
  const std::string name = "Eve\x1b[6n";
  table[0] = char(name.size());
  name.copy(&table[1], name.size());
  table[360] = 42;
  std::ofstream(install.progDir + "raptoets.sco", std::ios::binary) << table;
  RemoteSession s(install, Caller("Viewer"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, 20000));
  s.Type("2");
  ASSERT_TRUE(s.WaitFor([&] { return s.callerScreen.Contains("Naam "); }, 5000));
  EXPECT_TRUE(s.callerScreen.Contains("Eve←[6n")) << s.callerScreen.Text(0, 24);
  EXPECT_EQ(s.callerBytes.find("\x1b[6n"), std::string::npos);
  ASSERT_TRUE(s.WaitFor([&] { return !s.callerScreen.Contains("Naam "); }, 10000));
  // No answer came back as keys: the menu stays, no second top 10 follows.
  EXPECT_FALSE(s.WaitFor([&] { return s.callerScreen.Contains("Naam "); }, 3000));
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(10000));
}

}  // namespace
}  // namespace e2e
