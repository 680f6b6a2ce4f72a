// The DOS shell: the macros and the split of a command line, and DoorShell around a real
// program (the run probe, which records its argv, descriptors, directory and environment and
// changes the session record) in a temporary BBS tree, local and over a socket line.
#include "door/session/dos_shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include "door/session/session_guard.h"
#include <bixo/door/sysop/status_line.h>
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "tests/door/session/door_fixture.h"
#include "tests/platform/probe_program.h"
#include "tests/support/case_names.h"
#include "tests/support/remote_caller.h"
#include "platform/clock_internal.h"

namespace sessiontest {
namespace {

using probe::Field;
using probe::Fields;
using probe::Has;
using probe::ReportLines;

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
using bixo::door::session::DoorShell;
using bixo::door::session::ParseShellCommand;
using bixo::door::session::ShellCommand;

namespace exitinfo = bixo::door::core::exitinfo;
constexpr size_t kTimeOfCreation = exitinfo::TimeOfCreation.offset;
constexpr size_t kWantsChat = exitinfo::WantsChat.offset;
constexpr size_t kStatusLinePage = exitinfo::StatusLinePage.offset;




// ---- macros and splitting ------------------------------------------------------------------

struct ParseCase {
  const char* name;
  std::string command;
  std::string userName;
  std::string line;                  // the expanded line
  std::string program;               // "" : nothing runs
  std::vector<std::string> args;
  bool keepPort = false, keepChat = true;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {
 protected:
  void SetUp() override {
    testenv::ResetDoor();
    setenv("COMSPEC", "/bin/bash", 1);
    WritableExitInfo().SetU16(bixo::door::core::exitinfo::BaudRate, 9600);
    WritableExitInfo().SetU16(bixo::door::core::exitinfo::TimeLeft, 42);
    WritableExitInfo().SetS16(bixo::door::core::exitinfo::UserRecordNumber, -5);
    Lib.NodeNumber = 3;
    Lib.ComPort = 2;
    Lib.AnsiMode = true;
  }
  void TearDown() override {
    unsetenv("COMSPEC");
    testenv::ResetDoor();
  }
};

TEST_P(ParseTest, ExpandsAndSplits) {
  const ParseCase& c = GetParam();
  WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserName, c.userName);
  ShellCommand cmd = ParseShellCommand(c.command);
  EXPECT_EQ(cmd.line, c.line);
  EXPECT_EQ(cmd.program, c.program);
  EXPECT_EQ(cmd.args, c.args);
  EXPECT_EQ(cmd.keepPort, c.keepPort);
  EXPECT_EQ(cmd.keepChat, c.keepChat);
}

const std::string kHostile = "A;B $(touch X) `id` *'\"";  // first name "A;B", last the rest

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    ::testing::Values(
        ParseCase{"interpreter", "*C", "JOHN SMITH", "/bin/bash", "/bin/bash", {}},
        ParseCase{"first_last", "*F *L", "JOHN SMITH", "JOHN SMITH", "", {}},
        ParseCase{"names_as_args", "prog *F *L", "JOHN SMITH", "prog JOHN SMITH", "prog", {"JOHN", "SMITH"}},
        ParseCase{"one_word_name", "prog *F *L", "JOHN", "prog JOHN JOHN", "prog", {"JOHN", "JOHN"}},
        ParseCase{"lower_case", "prog *b *t *n *p", "X", "prog 9600 42 3 2", "prog", {"9600", "42", "3", "2"}},
        ParseCase{"unknown_and_double_star", "prog *U ** *", "X", "prog *U ** *", "prog", {"*U", "**", "*"}},
        ParseCase{"star_before_macro", "prog **B", "X", "prog *9600", "prog", {"*9600"}},
        ParseCase{"graphics_record", "prog *G *R", "X", "prog 1 0", "prog", {"1", "0"}},
        ParseCase{"flags_give_nothing", "prog *H*#*M*A*D*!*0*1x", "X", "prog x", "prog", {"x"}, true, false},
        ParseCase{"keep_port", "*C *h", "X", "/bin/bash ", "/bin/bash", {}, true},
        ParseCase{"runs_of_spaces", "   prog  a   b  ", "X", "   prog  a   b  ", "prog", {"a", "b"}},
        ParseCase{"only_spaces", "    ", "X", "    ", "", {}},
        ParseCase{"empty", "", "X", "", "", {}},
        // A caller's name is one argument each time, whatever it holds, and is not scanned again.
        ParseCase{"hostile_name", "prog --who=*F *L", kHostile, "prog --who=" + kHostile, "prog",
                  {"--who=A;B", "$(touch X) `id` *'\""}},
        ParseCase{"name_with_macro", "prog *F", "*C*B", "prog *C*B", "prog", {"*C*B"}},
        ParseCase{"empty_name", "prog *F *L", "", "prog  ", "prog", {"", ""}},
        // A name in the program word would let the caller choose what runs: nothing runs.
        ParseCase{"name_as_program", "*F", "/bin/sh", "/bin/sh", "", {}},
        ParseCase{"name_in_program", "/usr/games/*L x", "A evil", "/usr/games/evil x", "", {}}),
    testenv::ByName());

// *C falls back to the sysop's SHELL and then to /bin/sh.
TEST(ShellInterpreter, ComspecThenShellThenBinSh) {
  testenv::ResetDoor();
  const char* oldShell = getenv("SHELL");
  std::string saved = oldShell ? oldShell : "";
  unsetenv("COMSPEC");
  setenv("SHELL", "/bin/dash", 1);
  EXPECT_EQ(ParseShellCommand("*C").program, "/bin/dash");
  unsetenv("SHELL");
  EXPECT_EQ(ParseShellCommand("*C").program, "/bin/sh");
  if (oldShell) setenv("SHELL", saved.c_str(), 1);
}

// ---- DoorShell around the probe ------------------------------------------------------------

// Minutes the test lets pass "during" the run: a flush hook runs just before the program does.
uint32_t ticksDuringRun = 0;
void PassTimeDuringRun() {
  if (ticksDuringRun) bixo::platform::AdvanceFakeClock(ticksDuringRun);
  ticksDuringRun = 0;
}

class DoorShellTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    report = bbs.dir + "probe-report";
    setenv("PROBE_REPORT", report.c_str(), 1);
    ticksDuringRun = 0;
  }
  void TearDown() override {
    unsetenv("PROBE_REPORT");
    unsetenv("PROBE_DO");
    DoorFixture::TearDown();
  }
  int Shell(const std::string& command, const std::string& actions = "") {
    setenv("PROBE_DO", actions.c_str(), 1);
    std::remove(report.c_str());
    bixo::platform::AddFlushHook(PassTimeDuringRun);
    return testenv::RunUntilHalt([&] { DoorShell(command); });
  }
  std::vector<std::string> Report() const { return ReportLines(report); }
  // The probe under a name without spaces: a command line splits at every space, and the
  // build may lie in a path that has one.
  testenv::TempDir probeDir{"bixo-probe."};
  std::string probe = [this] {
    const std::string link = probeDir.path + "run_probe";
    return symlink(probe::RunProbePath().c_str(), link.c_str()) == 0 ? link
                                                                      : probe::RunProbePath();
  }();
  std::string report;
};

// The record is written before the run (the probe finds the write-back's time in it) and read
// after it (a field the probe changes is the door's now: the status line comes back on the page
// the probe chose); the program runs in the start directory and the door goes back to where it
// was; minutes spent in the program are not the caller's, and idleness starts again from 0.
TEST_F(DoorShellTest, HandsTheSessionOverAndTakesItBack) {
  bbs.layout.timeOfCreation = "--:--";
  Boot();
  ASSERT_EQ(Start(), -1);
  bixo::door::session::CheckSession();
  const uint16_t timeLeft = WritableExitInfo().TimeLeft();
  const std::string elsewhere = bbs.dir + "prog";
  ASSERT_TRUE(bixo::platform::ChangeDir(elsewhere));
  bixo::door::console::keys.IdleTicks = 500;
  ticksDuringRun = 5 * 1092;

  ASSERT_EQ(Shell(probe + " a *N",
                  "peek:" + std::to_string(kTimeOfCreation) + ":6,poke:" +
                      std::to_string(kStatusLinePage) + ":3"),
            -1);
  auto lines = Report();
  ASSERT_FALSE(lines.empty()) << "the probe did not run";
  EXPECT_EQ(Fields(lines, "arg"), (std::vector<std::string>{"0 " + probe, "1 a", "2 1"}));
  EXPECT_EQ(Field(lines, "peek " + std::to_string(kTimeOfCreation)), "\x05" "12:00");
  EXPECT_EQ(Field(lines, "cwd") + "/", bbs.dir);
  EXPECT_EQ(bixo::platform::CurrentDir(), elsewhere);
  EXPECT_EQ(WritableExitInfo().StatusLinePage(), 3);
  EXPECT_NE(bixo::platform::ScreenText().find("UpLoads: "), std::string::npos) << bixo::platform::ScreenText();
  EXPECT_FALSE(Lib.TimeFrozen);
  EXPECT_EQ(bixo::door::console::keys.IdleTicks, 0);

  bixo::door::session::CheckSession();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), timeLeft);
  bixo::platform::AdvanceFakeClock(1092);  // and the time counts again after the run
  bixo::door::session::CheckSession();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), timeLeft - 1);
}

// *# clears the caller's chat request after the run; without it the request read back stays.
TEST_F(DoorShellTest, ChatRequestClearedOnlyWithHash) {
  Boot();
  ASSERT_EQ(Start(), -1);
  const std::string setChat = "poke:" + std::to_string(kWantsChat) + ":1";
  ASSERT_EQ(Shell(probe, setChat), -1);
  EXPECT_TRUE(WritableExitInfo().WantsChat());
  ASSERT_EQ(Shell(probe + " *#", setChat), -1);
  EXPECT_FALSE(WritableExitInfo().WantsChat());
}

// A program that is not there, and a line of spaces, run nothing: the door carries on as before
// with the files rewritten, TimeFrozen as it was.
TEST_F(DoorShellTest, NothingToRunLeavesTheDoorAsItWas) {
  Boot();
  ASSERT_EQ(Start(), -1);
  for (const std::string& command : {bbs.dir + "no-such-program x", std::string("   ")}) {
    for (bool frozen : {false, true}) {
      bbs.Put("EXITINFO.BBS", std::vector<uint8_t>(2363, 0));
      Lib.TimeFrozen = frozen;
      EXPECT_EQ(Shell(command), -1) << command;
      EXPECT_EQ(Lib.TimeFrozen, frozen) << command;
      EXPECT_EQ(WritableExitInfo().UserName(), "Sysop Demo");  // written back before, read again after
      EXPECT_EQ(bbs.Read("EXITINFO.BBS")[exitinfo::UserName.offset + 1], 'S') << command;
    }
  }
}

// A start directory that is gone stops the door with a run-time error.
TEST_F(DoorShellTest, MissingStartDirectoryIsARuntimeError) {
  bbs.layout.multiLine = false;  // the session record in the system directory, not in node1
  Boot("node1");
  ASSERT_EQ(Start(), -1);
  ASSERT_TRUE(bixo::platform::ChangeDir(bbs.dir));
  ASSERT_EQ(rmdir((bbs.dir + "node1").c_str()), 0);
  EXPECT_EQ(Shell(probe), 3);
  EXPECT_TRUE(Report().empty());
}

// Over a socket line: released, the program holds the line under the number the BBS gave and
// finds it under the same BIXO_COM1; kept (*H), it holds none of it and the setting is gone.
// Either way the door has the line back afterwards and the caller still there.
TEST_F(DoorShellTest, LineReleasedOrKept) {
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs));
  const int lineFd = bixo::door::link::LineFd();
  const std::string setting = "fd:" + std::to_string(lineFd);
  struct Case {
    std::string suffix;
    bool inherited;
  } cases[] = {{"", true}, {" *H", false}};
  for (const Case& c : cases) {
    ASSERT_EQ(Shell(probe + c.suffix), -1) << c.suffix;
    auto lines = Report();
    std::vector<std::string> fds = Fields(lines, "fd");
    bool hasLine = false;
    for (const auto& f : fds) hasLine |= f.rfind(std::to_string(lineFd) + " socket:", 0) == 0;
    EXPECT_EQ(hasLine, c.inherited) << c.suffix << ::testing::PrintToString(fds);
    EXPECT_EQ(fds.size(), c.inherited ? 4u : 3u) << ::testing::PrintToString(fds);
    auto env = Fields(lines, "env");
    bool named = std::find(env.begin(), env.end(), "BIXO_COM1=" + setting) != env.end();
    EXPECT_EQ(named, c.inherited) << c.suffix;
    EXPECT_EQ(bixo::door::link::LineFd(), lineFd);
    EXPECT_TRUE(bixo::door::link::CarrierPresent());
  }
}

// ---- the sysop's keys ----------------------------------------------------------------------

class ShellKeysTest : public DoorShellTest {
 protected:
  void SetUp() override {
    DoorShellTest::SetUp();
    setenv("COMSPEC", probe.c_str(), 1);
    setenv("PROBE_DO", "", 1);
  }
  void TearDown() override {
    unsetenv("COMSPEC");
    DoorShellTest::TearDown();
  }
  // Presses an extended key on the local keyboard and runs the key poll that dispatches it.
  int Press(uint8_t scan) {
    std::remove(report.c_str());
    bixo::platform::ScriptKeys(std::string{'\0', char(scan)});
    return testenv::RunUntilHalt([] { bixo::door::console::DoorKeyPressed(); });
  }
};

// The screen's rows 11 and 13 at the waits after the shell (the end text's few seconds).
std::string shellTextRows;
void NoteShellTexts() {
  if (shellTextRows.empty() && bixo::platform::ScreenText(13, 13).find("The sysop is back.") !=
                                   std::string::npos)
    shellTextRows = bixo::platform::ScreenText(11, 11) + bixo::platform::ScreenText(13, 13);
}

// Alt-J runs the interpreter without arguments (with CONFIG.RA's shell option too, whose *M
// gives nothing); the texts around the shell stand below the cursor while the caller reads the
// second, then the whole local screen, status line included, is as it was, and RemoteMuted is
// as it was.
TEST_F(ShellKeysTest, AltJRunsTheInterpreterAndRestoresTheScreen) {
  Boot();
  ASSERT_EQ(Start(), -1);
  bixo::platform::AddFlushHook(NoteShellTexts);
  for (bool option : {false, true}) {
    bixo::door::core::WritableRaConfig().SetFlag(bixo::door::core::raconfig::ShellOption, option);
    bixo::door::console::DoorClrScr();
    bixo::door::console::Write("line one\r\nline two");
    bixo::door::console::DoorGotoXY(1, 10);
    const std::string before = bixo::platform::ScreenText(1, 23), status = bixo::platform::ScreenText(24, 25);
    Lib.RemoteMuted = true;
    shellTextRows.clear();
    ASSERT_EQ(Press(36), -1);
    auto lines = Report();
    EXPECT_EQ(Field(lines, "argc"), "1") << option;
    EXPECT_EQ(Field(lines, "arg 0"), probe);
    EXPECT_NE(shellTextRows.find("The sysop has gone to the DOS prompt"), std::string::npos)
        << shellTextRows;
    EXPECT_EQ(bixo::platform::ScreenText(1, 23), before);
    EXPECT_EQ(bixo::platform::ScreenText(24, 25), status);
    EXPECT_EQ(bixo::platform::WhereY(), 10);
    EXPECT_TRUE(Lib.RemoteMuted);
  }
}

// Alt-F1 .. Alt-F10 take CONFIG.RA's command of their number, blanks (space, tab, NUL, FFh)
// trimmed: nothing for an empty or "?" command, a text file for "#" (the screen kept), else the
// screen cleared, prompt 473 and the command run.
TEST_F(ShellKeysTest, FunctionKeysRunTheirCommands) {
  Boot();
  ASSERT_EQ(Start(), -1);
  // A command has room for 60 characters: the probe by a short name, relative to the start
  // directory the commands run in.
  ASSERT_EQ(symlink(probe.c_str(), (bbs.dir + "p").c_str()), 0);
  const std::string shortProbe = "./p";
  bbs.Put("prog/NEWS.ASC", "The news of the day.\r\n");
  struct Case {
    int key;
    std::string command;
    std::vector<std::string> args;  // of the probe; empty with ran false
    bool ran;
    std::string shown;
  } cases[] = {
      {1, "", {}, false, ""},
      {2, " \t ", {}, false, ""},
      {3, "?" + shortProbe, {}, false, ""},
      {4, "#NEWS", {}, false, "The news of the day."},
      {5, std::string("\xFF\t ") + shortProbe + " a  *N" + std::string(1, '\0') + "\xFF", {"a", "1"}, true, ""},
      {10, shortProbe, {}, true, ""},
  };
  for (const Case& c : cases) {
    bixo::door::core::WritableRaConfig().SetStr(bixo::door::core::raconfig::FunctionKeys[c.key - 1], c.command);
    bixo::door::console::DoorClrScr();
    bixo::door::console::Write("something on the screen");
    ASSERT_EQ(Press(uint8_t(103 + c.key)), -1) << c.key;
    auto lines = Report();
    EXPECT_EQ(!lines.empty(), c.ran) << c.key;
    if (c.ran) {
      std::vector<std::string> args;
      for (size_t i = 0; i < c.args.size(); ++i) args.push_back(Field(lines, "arg " + std::to_string(i + 1)));
      EXPECT_EQ(args, c.args) << c.key;
      EXPECT_EQ(Field(lines, "argc"), std::to_string(c.args.size() + 1)) << c.key;
      EXPECT_EQ(bixo::platform::ScreenText(1, 23).find("something"), std::string::npos) << c.key;
    } else {
      EXPECT_NE(bixo::platform::ScreenText(1, 23).find("something"), std::string::npos) << c.key;
    }
    if (!c.shown.empty()) {
      EXPECT_NE(bixo::platform::ScreenText(1, 23).find(c.shown), std::string::npos) << bixo::platform::ScreenText();
    }
  }
}

}  // namespace
}  // namespace sessiontest
