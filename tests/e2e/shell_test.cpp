// The sysop's shell on the real door: a caller on a socket, the sysop's console in a pty. The
// program the door runs is the run probe (its interpreter by COMSPEC, or a function key's
// command), which records its argv, terminal, process group, descriptors and environment and
// then does what PROBE_DO says: change the session record, start a second door, wait.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/door_rig.h"
#include "tests/platform/probe_program.h"

namespace e2e {
namespace {

using probe::Field;
using probe::Fields;
using probe::Has;
using probe::ReportLines;

constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\nab\r\n";
constexpr const char* kAltJ = "\x1bj";
constexpr const char* kAltF1 = "\x1b[1;3P";
constexpr size_t kSysopNext = bixo::door::core::exitinfo::SysopNext.offset;
const std::string kTimeOfCreation = std::to_string(bixo::door::core::exitinfo::TimeOfCreation.offset);





bool MenuShown(const VtermTerminal& t) {
  return t.RowContains(20, "1. Start spel") && t.RowContains(20, "4. Stoppen");
}

// A letter of the word in the playfield (inside the frame, rows 6-17).
bool WordShown(const VtermTerminal& t) {
  for (int r = 5; r <= 16; ++r)
    for (int c = 1; c <= 78; ++c) {
      uint32_t ch = t.At(c, r).ch;
      if (ch == 'A' || ch == 'B') return true;
    }
  return false;
}

// The door's install with the probe beside it and CONFIG.RA's function keys set.
struct ShellInstall {
  ShellInstall() {
    probe = install.tmp.path + "probe";
    report = install.tmp.path + "report";
    EXPECT_EQ(symlink(probe::RunProbePath().c_str(), probe.c_str()), 0);
  }
  // Sets CONFIG.RA's command of Alt-Fn.
  void SetFunctionKey(int n, const std::string& command) {
    std::string config = tools::SystemDir(install.root) + "CONFIG.RA";
    bixo::door::core::RaConfigRecord rec;
    std::ifstream in(config, std::ios::binary);
    in.read(reinterpret_cast<char*>(rec.bytes.data()), std::streamsize(rec.bytes.size()));
    in.close();
    rec.SetStr(bixo::door::core::raconfig::FunctionKeys[n - 1], command);
    std::ofstream(config, std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.bytes.data()), std::streamsize(rec.bytes.size()));
  }
  std::vector<std::pair<std::string, std::string>> Env(const std::string& actions) const {
    return {{"COMSPEC", probe}, {"PROBE_REPORT", report}, {"PROBE_DO", actions}};
  }
  DoorInstall install{kOnlyAb};
  std::string probe, report;
};

tools::CallerSetup Caller() {
  tools::CallerSetup c;
  c.name = "Shell Caller";
  return c;
}

// The probe's pid once it runs; -1 when it did not come.
pid_t ProbePid(RemoteSession& s, const std::string& report) {
  if (!s.WaitFor([&] { return Has(ReportLines(report), "ready"); }, 10000)) return -1;
  return std::atoi(Field(ReportLines(report), "pid").c_str());
}

bool Written(const bixo::door::core::ExitInfoRecord& r) { return r.TimeOfCreation() != kUnwrittenTime; }

// Alt-J on a door at its menu: the interpreter (COMSPEC, the probe) runs without arguments in
// the node directory, on the sysop's console as that terminal's foreground process group, with
// its own three descriptors and the caller's line (same number, same BIXO_COM1) and nothing
// else; the session record was written for it, and a field it changes is the door's after the
// run. The sysop's screen is the door's again (what the program drew is gone), the caller's is
// untouched above the shell's texts, and the seconds the program took are not the caller's (that
// a whole minute in the shell is not charged, DoorShellTest shows on the fake clock).
TEST(Shell, AltJRunsTheInterpreterOnTheConsoleAndGivesTheSessionBack) {
  ShellInstall si;
  RemoteSession s(si.install, Caller(), "utf8",
                  si.Env("peek:" + kTimeOfCreation + ":6,poke:" + std::to_string(kSysopNext) +
                         ":1,scribble,sleep:3000"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForSameScreens([&] { return MenuShown(s.callerScreen); }, 20000)) << s.ScreenDiff();
  const std::string callerBefore = s.callerScreen.Text(0, 20);
  ASSERT_FALSE(s.sysopScreen.RowContains(24, "[SN]"));

  s.SysopType(kAltJ);
  const pid_t probe = ProbePid(s, si.report);
  ASSERT_GT(probe, 0);
  ASSERT_TRUE(s.WaitFor([&] { return s.sysopScreen.Contains("PROBE WAS HERE"); }, 5000));
  ASSERT_TRUE(s.WaitFor([&] { return Has(ReportLines(si.report), "end"); }, 20000));
  ASSERT_TRUE(s.WaitFor([&] {
    return s.callerScreen.Contains("The sysop is back.") && s.sysopScreen.Contains("The sysop is back.");
  }, 10000));
  s.Pump(200);

  auto lines = ReportLines(si.report);
  EXPECT_EQ(Field(lines, "argc"), "1");
  EXPECT_EQ(Field(lines, "arg 0"), si.probe);
  EXPECT_EQ(Field(lines, "cwd") + "/", tools::NodeDir(si.install.root, 1));
  EXPECT_EQ(Field(lines, "tty0"), s.consoleName());
  EXPECT_EQ(Field(lines, "pgrp"), std::to_string(probe));
  EXPECT_EQ(Field(lines, "fg"), std::to_string(probe));
  EXPECT_EQ(Field(lines, "sid"), std::to_string(s.pid()));
  const std::string n = std::to_string(s.doorLineFd());
  auto fds = Fields(lines, "fd");
  ASSERT_EQ(fds.size(), 4u) << ::testing::PrintToString(fds);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fds[size_t(i)], std::to_string(i) + " " + s.consoleName());
  EXPECT_EQ(fds[3].rfind(n + " socket:", 0), 0u) << fds[3];
  auto env = Fields(lines, "env");
  EXPECT_TRUE(std::find(env.begin(), env.end(), "BIXO_COM1=fd:" + n) != env.end());
  EXPECT_NE(Field(lines, "peek " + kTimeOfCreation), std::string("\x05") + kUnwrittenTime);

  EXPECT_FALSE(s.sysopScreen.Contains("PROBE WAS HERE"));
  EXPECT_TRUE(MenuShown(s.sysopScreen)) << s.sysopScreen.Dump();
  // The status line is back, with the sysop-next mark of the record the program changed.
  // (its paging tag follows the clock, which may pass the end of the paging hours meanwhile)
  EXPECT_TRUE(s.sysopScreen.RowContains(23, "Shell Caller of Telnet at 38400 bps")) << s.sysopScreen.Row(23);
  EXPECT_TRUE(s.sysopScreen.RowContains(23, "[Line: 1]")) << s.sysopScreen.Row(23);
  EXPECT_TRUE(s.sysopScreen.RowContains(24, "Time: 60 mins")) << s.sysopScreen.Row(24);
  EXPECT_TRUE(s.sysopScreen.RowContains(24, "[SN]")) << s.sysopScreen.Row(24);
  EXPECT_EQ(s.callerScreen.Text(0, 20), callerBefore);
  // The end text took the begin text's rows: written below them it would have scrolled the
  // local window alone.
  EXPECT_TRUE(s.callerScreen.RowContains(21, "The sysop is back.")) << s.callerScreen.Dump();

  s.Type("4");
  ASSERT_TRUE(s.WaitExit(10000));
  EXPECT_EQ(s.exitCode(), 0);
  bixo::door::core::ExitInfoRecord after = s.ExitInfoNow();
  EXPECT_TRUE(Written(after));
  EXPECT_TRUE(after.SysopNext());        // taken over from the record the program changed
  EXPECT_EQ(after.TimeLeft(), 60);       // nothing of the time in the shell counted
  EXPECT_EQ(after.ElapsedToday(), 0);
}

// A function key's command starts a second real door from the probe: released, the line is
// the second door's under the same BIXO_COM1, so it plays to the same caller; when it ends, the
// first door carries on with the line and the caller's keys.
TEST(Shell, SecondDoorPlaysToTheSameCallerThenTheFirstCarriesOn) {
  ShellInstall si;
  si.SetFunctionKey(1, si.probe);
  RemoteSession s(si.install, Caller(), "utf8", si.Env("run:" + si.install.program));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForSameScreens([&] { return MenuShown(s.callerScreen); }, 20000)) << s.ScreenDiff();

  const size_t mark = s.callerBytes.size();
  s.SysopType(kAltF1);
  ASSERT_GT(ProbePid(s, si.report), 0);
  // The title bar is drawn once, at a door's start: from now on, by the second door.
  ASSERT_TRUE(s.WaitFor([&] { return s.callerBytes.find("RapToets 2000", mark) != std::string::npos; },
                        20000));
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, 20000)) << s.callerScreen.Dump();
  s.Type("4");
  ASSERT_TRUE(s.WaitFor([&] { return Has(ReportLines(si.report), "end"); }, 20000));
  EXPECT_TRUE(Has(ReportLines(si.report), "ran 0"));
  EXPECT_FALSE(s.exited());

  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, 10000));
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(10000));
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_TRUE(Written(s.ExitInfoNow()));
}

// *H: the door keeps the line; the program holds none of it, not even the setting, and what
// the caller types meanwhile waits for the door, which reads it after the run.
TEST(Shell, KeptLineIsNotTheProgramsAndWaitsForTheDoor) {
  ShellInstall si;
  si.SetFunctionKey(2, si.probe + " *H");
  RemoteSession s(si.install, Caller(), "utf8", si.Env("wait"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForSameScreens([&] { return MenuShown(s.callerScreen); }, 20000)) << s.ScreenDiff();

  s.SysopType("\x1b[1;3Q");  // Alt-F2
  const pid_t probe = ProbePid(s, si.report);
  ASSERT_GT(probe, 0);
  auto lines = ReportLines(si.report);
  EXPECT_EQ(Fields(lines, "fd").size(), 3u) << ::testing::PrintToString(Fields(lines, "fd"));
  for (const auto& e : Fields(lines, "env")) EXPECT_NE(e.rfind("BIXO_COM1=", 0), 0u) << e;

  s.Type("4");  // Stoppen, while the program runs
  s.Pump(300);
  EXPECT_FALSE(s.exited());
  kill(probe, SIGTERM);
  ASSERT_TRUE(s.WaitExit(10000));
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_TRUE(Written(s.ExitInfoNow()));
}

// Ends while the program runs: the caller hanging up (seen by a program that has the line, or
// by the door after the run when it kept the line), SIGTERM and SIGHUP to the door, which end
// the program first. Every time the session record is written and the door exits with 0.
TEST(Shell, EndsDuringTheRun) {
  struct Case {
    const char* name;
    const char* key;        // Alt-J: the probe released; Alt-F2: the probe with *H
    bool waitLine;          // the probe waits for the caller's hang-up itself
    int signal;             // to the door; 0: the caller hangs up
    const char* probeLast;  // the probe's last report line
    bool carrierLost;
  } cases[] = {
      {"hang-up, line released", kAltJ, true, 0, "end", true},
      {"hang-up, line kept", "\x1b[1;3Q", false, 0, "got SIGTERM", true},
      {"SIGTERM", kAltJ, false, SIGTERM, "got SIGTERM", false},
      {"SIGHUP", kAltJ, false, SIGHUP, "got SIGTERM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellInstall si;
    si.SetFunctionKey(2, si.probe + " *H");
    RemoteSession s(si.install, Caller(), "utf8", si.Env(c.waitLine ? "waitline" : "wait"));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.WaitForSameScreens([&] { return MenuShown(s.callerScreen); }, 20000));
    s.SysopType(c.key);
    const pid_t probe = ProbePid(s, si.report);
    ASSERT_GT(probe, 0);
    if (c.signal) {
      s.Signal(c.signal);
    } else {
      s.HangUp();
      if (!c.waitLine) {
        s.Pump(200);
        EXPECT_FALSE(s.exited());  // nothing of the line is looked at while the program runs
        kill(probe, SIGTERM);
      }
    }
    ASSERT_TRUE(s.WaitExit(15000));
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_EQ(ReportLines(si.report).back(), c.probeLast);
    EXPECT_TRUE(Written(s.ExitInfoNow()));
    EXPECT_EQ(si.install.Log().find("Carrier lost.") != std::string::npos, c.carrierLost)
        << si.install.Log();
  }
}

// The cells of rows 1-23 of a terminal as they look: character and colours (of a blank only
// its background), but of the menu's items (row 21 left of the level and score box), whose
// colours cycle, only the characters.
std::vector<testsupport::TermCell> Cells(const VtermTerminal& t) {
  std::vector<testsupport::TermCell> cells;
  for (int r = 0; r <= 22; ++r)
    for (int c = 0; c < 80; ++c) {
      testsupport::TermCell cell = t.At(c, r);
      if (r == 20 && c < 54) cell.fg = cell.bg = 0, cell.blink = false;
      if (cell.ch == ' ') cell.fg = 0, cell.blink = false;
      cells.push_back(cell);
    }
  return cells;
}

// Where two sets of cells first look different ("" when they look alike), for a failure message.
std::string FirstDifference(const std::vector<testsupport::TermCell>& a,
                            const std::vector<testsupport::TermCell>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (!a[i].LooksLike(b[i]))
      return "row " + std::to_string(i / 80 + 1) + " column " + std::to_string(i % 80 + 1) + " (" +
             std::to_string(a[i].ch) + "/" + std::to_string(a[i].fg) + "/" + std::to_string(a[i].bg) +
             " against " + std::to_string(b[i].ch) + "/" + std::to_string(b[i].fg) + "/" +
             std::to_string(b[i].bg) + ")";
  return a.size() == b.size() ? "" : "sizes";
}

// Alt-J at the menu: "The sysop is back." stands for a moment, then every cell of both
// screens is as it was before the key, the level and score box under the texts included.
TEST(Shell, AltJAtTheMenuLeavesEveryCellAsItWas) {
  ShellInstall si;
  RemoteSession s(si.install, Caller(), "utf8", si.Env(""));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForSameScreens([&] { return MenuShown(s.callerScreen); }, 20000)) << s.ScreenDiff();
  const auto callerBefore = Cells(s.callerScreen), sysopBefore = Cells(s.sysopScreen);
  ASSERT_TRUE(s.callerScreen.RowContains(21, "Score :")) << s.callerScreen.Dump();

  s.SysopType(kAltJ);
  ASSERT_TRUE(s.WaitFor([&] { return Has(ReportLines(si.report), "end"); }, 20000));
  ASSERT_TRUE(s.WaitFor([&] {
    return s.callerScreen.Contains("The sysop is back.") && s.sysopScreen.Contains("The sysop is back.");
  }, 10000));
  EXPECT_TRUE(s.WaitForSameScreens([&] {
    return FirstDifference(Cells(s.callerScreen), callerBefore).empty() &&
           FirstDifference(Cells(s.sysopScreen), sysopBefore).empty();
  }, 8000)) << "caller: " << FirstDifference(Cells(s.callerScreen), callerBefore)
            << ", sysop: " << FirstDifference(Cells(s.sysopScreen), sysopBefore) << "\n"
            << s.callerScreen.Dump();
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(10000));
}

// After a program both screens show the same rows 1-23 again: whether the program drew on the
// sysop's terminal or wrote nothing, at the menu (whose last line leaves the cursor on the
// window's bottom row, where the shell's texts would scroll the local window alone) and in a
// game, and for a function key's command.
TEST(Shell, BothScreensAreAlikeAfterTheProgram) {
  struct Case {
    const char* name;
    bool inGame;
    const char* key;
    const char* does;   // what the probe does: draw on the terminal, or nothing
  } cases[] = {
      {"Alt-J at the menu, a program that draws", false, kAltJ, "scribble"},
      {"Alt-J at the menu, a program that writes nothing", false, kAltJ, ""},
      {"Alt-J in a game, a program that draws", true, kAltJ, "scribble"},
      {"Alt-J in a game, a program that writes nothing", true, kAltJ, ""},
      {"Alt-F1 at the menu, a program that draws", false, kAltF1, "scribble"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellInstall si;
    si.SetFunctionKey(1, si.probe);
    RemoteSession s(si.install, Caller(), "utf8", si.Env(c.does));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.WaitForSameScreens([&] { return MenuShown(s.callerScreen); }, 20000)) << s.ScreenDiff();
    if (c.inGame) {
      s.Type("1");
      ASSERT_TRUE(s.WaitForSameScreens([&] { return WordShown(s.callerScreen); }, 15000)) << s.ScreenDiff();
    }
    s.SysopType(c.key);
    ASSERT_TRUE(s.WaitFor([&] { return Has(ReportLines(si.report), "end"); }, 20000));
    const bool altJ = std::string(c.key) == kAltJ;
    EXPECT_TRUE(s.WaitForSameScreens([&] {
      return !altJ || (s.callerScreen.Contains("The sysop is back.") && s.sysopScreen.Contains("The sysop is back."));
    }, 10000)) << s.ScreenDiff();
    EXPECT_FALSE(s.sysopScreen.Contains("PROBE WAS HERE"));
  }
}

}  // namespace
}  // namespace e2e
