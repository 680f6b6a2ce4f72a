// Running a program from the door. Each run happens in a forked child of the test (which plays
// the door: signal handlers installed, a pseudo-terminal as its controlling terminal where the
// case needs one), so the test itself stays free to signal the probe and the "door" while the
// run waits. The probe program records its argv, descriptors, process group, terminal and
// environment in a report file.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <bixo/platform/exit.h>
#include "platform/signals.h"
#include "tests/platform/probe_program.h"
#include "tests/support/temp_dir.h"

using namespace bixo::platform;

namespace {

using probe::Field;
using probe::Fields;
using probe::Has;
using probe::ReportLines;

uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

void Pause() {
  timespec t{0, 5 * 1000 * 1000};
  nanosleep(&t, nullptr);
}


// The probe's report, once it holds the line want (bounded wait).
std::vector<std::string> WaitReport(const std::string& path, const std::string& want,
                                    int timeoutMs = 10000) {
  uint64_t until = NowMs() + uint64_t(timeoutMs);
  for (;;) {
    auto lines = probe::ReportLines(path);
    for (const auto& l : lines)
      if (l == want) return lines;
    if (NowMs() >= until) return lines;
    Pause();
  }
}

// The value after "key " of the first line that starts so; "" when none.


// What the "door" child reports back after its run.
struct Outcome {
  ProgramResult result;
  pid_t fgAfter = -1;      // the terminal's foreground group after the run
  pid_t ownGroup = -1;
  bool modesBack = false;  // the terminal's modes equal those before the run
  bool endPending = false; // the end request is still there for the door to act on
};

// Forks a "door" that runs the program (prepare may adjust the run inside the child, where
// the terminal is open) and reports the outcome through a pipe.
class DoorChild {
 public:
  DoorChild(const ProgramRun& run, bool withTerminal,
            std::function<void(ProgramRun&, int tty)> prepare = nullptr) {
    int p[2];
    if (pipe(p) != 0) return;
    std::string slave;
    if (withTerminal) {
      master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      grantpt(master_);
      unlockpt(master_);
      slave = ptsname(master_);
    }
    pid_ = fork();
    if (pid_ != 0) {
      close(p[1]);
      pipe_ = p[0];
      return;
    }
    close(p[0]);
    setsid();
    ProgramRun r = run;
    int tty = -1;
    if (withTerminal) {
      tty = open(slave.c_str(), O_RDWR);  // session leader without a terminal: it becomes ours
      ioctl(tty, TIOCSCTTY, 0);
    }
    if (prepare) prepare(r, tty);
    InstallSignalHandlers();
    termios before{};
    if (tty >= 0) tcgetattr(tty, &before);
    Outcome o;
    o.result = RunProgram(r);
    o.ownGroup = getpgrp();
    if (tty >= 0) {
      o.fgAfter = tcgetpgrp(tty);
      termios after{};
      tcgetattr(tty, &after);
      o.modesBack = after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag;
    }
    o.endPending = TakePendingEndSignal() != 0;
    ssize_t w = write(p[1], &o, sizeof o);
    (void)w;
    _exit(0);
  }
  ~DoorChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (pipe_ >= 0) close(pipe_);
    if (master_ >= 0) close(master_);
  }
  pid_t pid() const { return pid_; }
  // The outcome once the run has ended; false after 10 s.
  bool Finish(Outcome& o) {
    uint64_t until = NowMs() + 10000;
    int st = 0;
    while (waitpid(pid_, &st, WNOHANG) == 0) {
      if (NowMs() >= until) return false;
      DrainTerminal();
      Pause();
    }
    reaped_ = true;
    return read(pipe_, &o, sizeof o) == ssize_t(sizeof o);
  }
  // Whatever the program wrote on the terminal; read so that it never blocks on a full pty.
  std::string DrainTerminal() {
    if (master_ < 0) return "";
    char buf[4096];
    int fl = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, fl | O_NONBLOCK);
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) output_.append(buf, size_t(n));
    return output_;
  }

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  std::string output_;
};

class ProcessTest : public ::testing::Test {
 protected:
  testenv::TempDir tmp{"bixo-process-"};
  std::string report = tmp.path + "report";

  ProgramRun ProbeRun(const std::string& actions = "") {
    ProgramRun r;
    r.program = probe::RunProbePath();
    r.env = {"PROBE_REPORT=" + report, "PROBE_DO=" + actions};
    return r;
  }
};

// Arguments reach the program exactly as given, one each, and nothing in them is run: there is
// no shell in between to read a ';', a '$(...)', backquotes, a '*' or quotes.
TEST_F(ProcessTest, ArgumentsArriveAsGivenAndNothingInThemRuns) {
  const std::string marker = tmp.path + "ran";
  const std::vector<std::string> args = {
      "plain", "a;touch " + marker, "$(touch " + marker + ")", "`touch " + marker + "`",
      "*", "'single'", "\"double\"", "", "two words", "|", "&&", "> " + marker};
  ProgramRun run = ProbeRun();
  run.args = args;
  DoorChild door(run, false);
  Outcome o;
  ASSERT_TRUE(door.Finish(o));
  EXPECT_TRUE(o.result.started);
  EXPECT_EQ(o.result.status, 0);
  auto lines = probe::ReportLines(report);
  EXPECT_EQ(Field(lines, "argc"), std::to_string(args.size() + 1));
  EXPECT_EQ(Field(lines, "arg 0"), probe::RunProbePath());
  for (size_t i = 0; i < args.size(); ++i)
    EXPECT_EQ(Field(lines, "arg " + std::to_string(i + 1)), args[i]) << i;
  EXPECT_EQ(access(marker.c_str(), F_OK), -1) << "something in an argument was run";
}

// The program holds its three standard descriptors and the inherited ones under their numbers
// (close-on-exec or not in the door), and nothing else of the door's: not even a descriptor
// the door left open across exec.
TEST_F(ProcessTest, OnlyStandardAndInheritedDescriptorsReachTheProgram) {
  ProgramRun run = ProbeRun();
  std::string leftOpen = tmp.path + "left-open", line = tmp.path + "line", moved = tmp.path + "moved";
  DoorChild door(run, false, [&](ProgramRun& r, int) {
    int stray = open(leftOpen.c_str(), O_RDWR | O_CREAT, 0600);  // no close-on-exec
    int l = open(line.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int m = open(moved.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    (void)stray;
    dup2(l, 9);   // the line the BBS named as fd:9, close-on-exec here
    fcntl(9, F_SETFD, FD_CLOEXEC);
    r.inherit = {{9, 9}, {m, 4}};
  });
  Outcome o;
  ASSERT_TRUE(door.Finish(o));
  auto fds = Fields(probe::ReportLines(report), "fd");
  ASSERT_EQ(fds.size(), 5u) << ::testing::PrintToString(fds);
  EXPECT_EQ(fds[0], "0 /dev/null");
  EXPECT_EQ(fds[1], "1 /dev/null");
  EXPECT_EQ(fds[2], "2 /dev/null");
  EXPECT_EQ(fds[3], "4 " + moved);
  EXPECT_EQ(fds[4], "9 " + line);
}

// Environment changes: set, replace, remove; everything else is the door's.
TEST_F(ProcessTest, EnvironmentIsTheDoorsWithTheChanges) {
  ProgramRun run = ProbeRun();
  DoorChild door(run, false, [](ProgramRun& r, int) {
    setenv("KEEP_ME", "kept", 1);
    setenv("BIXO_COM1", "fd:5", 1);
    setenv("DROP_ME", "x", 1);
    r.env.push_back("BIXO_COM1=fd:3");
    r.env.push_back("DROP_ME");
    r.env.push_back("NEW_ONE=a=b");
  });
  Outcome o;
  ASSERT_TRUE(door.Finish(o));
  auto env = Fields(probe::ReportLines(report), "env");
  auto has = [&](const std::string& v) { return std::find(env.begin(), env.end(), v) != env.end(); };
  EXPECT_TRUE(has("KEEP_ME=kept"));
  EXPECT_TRUE(has("BIXO_COM1=fd:3"));
  EXPECT_FALSE(has("BIXO_COM1=fd:5"));
  EXPECT_TRUE(has("NEW_ONE=a=b"));
  for (const auto& v : env) EXPECT_NE(v.rfind("DROP_ME=", 0), 0u) << v;
}

// The exit code comes back; a program that is not there, or a name that would need a search
// along PATH, is not started and the run just returns.
TEST_F(ProcessTest, ExitCodesAndProgramsThatCannotStart) {
  struct Case {
    std::string program;
    std::string actions;
    bool started;
    int status;
  } cases[] = {
      {probe::RunProbePath(), "exit:7", true, 7},
      {tmp.path + "missing", "", false, 127},
      {"run_probe", "", false, 127},  // no search along PATH or the current directory's programs
      {tmp.path, "", false, 127},     // a directory
  };
  for (const Case& c : cases) {
    ProgramRun run = ProbeRun(c.actions);
    run.program = c.program;
    DoorChild door(run, false, [](ProgramRun&, int) { setenv("PATH", "/usr/bin:/bin", 1); });
    Outcome o;
    ASSERT_TRUE(door.Finish(o)) << c.program;
    EXPECT_EQ(o.result.started, c.started) << c.program;
    EXPECT_EQ(o.result.status, c.status) << c.program;
  }
}

// Without a terminal the program runs in a session of its own, with no controlling terminal.
TEST_F(ProcessTest, WithoutTerminalTheProgramHasNone) {
  ProgramRun run = ProbeRun();
  DoorChild door(run, false);
  Outcome o;
  ASSERT_TRUE(door.Finish(o));
  auto lines = probe::ReportLines(report);
  EXPECT_EQ(Field(lines, "sid"), Field(lines, "pid"));
  EXPECT_EQ(Field(lines, "ctty"), "0");
  EXPECT_EQ(Field(lines, "tty0"), "-");
}

// On the door's terminal the program is its own process group in the terminal's foreground, so
// the terminal's Ctrl-C reaches it and not the door; afterwards the foreground and the
// terminal's modes are the door's again, whatever the program did to them.
TEST_F(ProcessTest, OnTheTerminalTheProgramHasTheForegroundAndGivesItBack) {
  ProgramRun run = ProbeRun();
  DoorChild door(run, true, [](ProgramRun& r, int tty) {
    r.terminal = tty;
    r.stdFds[0] = r.stdFds[1] = r.stdFds[2] = tty;
  });
  Outcome o;
  ASSERT_TRUE(door.Finish(o));
  auto lines = probe::ReportLines(report);
  EXPECT_NE(Field(lines, "tty0"), "-");
  EXPECT_EQ(Field(lines, "pgrp"), Field(lines, "pid"));
  EXPECT_EQ(Field(lines, "fg"), Field(lines, "pgrp"));
  EXPECT_NE(Field(lines, "sid"), Field(lines, "pid"));  // the door's session, not one of its own
  EXPECT_EQ(o.fgAfter, o.ownGroup);
  EXPECT_TRUE(o.modesBack);

  // A program that changes the modes (stty raw) still leaves them as the door had them.
  ProgramRun stty;
  stty.program = "/bin/stty";
  stty.args = {"raw", "-echo"};
  DoorChild door2(stty, true, [](ProgramRun& r, int tty) {
    r.terminal = tty;
    r.stdFds[0] = r.stdFds[1] = r.stdFds[2] = tty;
  });
  ASSERT_TRUE(door2.Finish(o));
  EXPECT_TRUE(o.result.started);
  EXPECT_EQ(o.result.status, 0);
  EXPECT_TRUE(o.modesBack);
  EXPECT_EQ(o.fgAfter, o.ownGroup);
}

// Ctrl-Z stops the program's group; nobody could continue it later, so the run does.
TEST_F(ProcessTest, AStoppedProgramIsContinued) {
  ProgramRun run = ProbeRun("wait");
  DoorChild door(run, true, [](ProgramRun& r, int tty) {
    r.terminal = tty;
    r.stdFds[0] = r.stdFds[1] = r.stdFds[2] = tty;
  });
  auto lines = WaitReport(report, "ready");
  pid_t probePid = atoi(Field(lines, "pid").c_str());
  ASSERT_GT(probePid, 0);
  kill(-probePid, SIGTSTP);  // what the terminal sends its foreground group for Ctrl-Z
  // The probe ends on SIGTERM only while it runs: a stopped probe would keep it pending.
  uint64_t until = NowMs() + 5000;
  while (probe::ReportLines(report).back() != "got SIGTERM" && NowMs() < until) {
    kill(probePid, SIGTERM);
    Pause();
  }
  Outcome o;
  ASSERT_TRUE(door.Finish(o));
  EXPECT_EQ(probe::ReportLines(report).back(), "got SIGTERM");
  EXPECT_FALSE(o.result.endRequested);
  EXPECT_EQ(o.result.status, 0);
}

// An end request to the door while the program runs ends the program (SIGTERM to its group;
// SIGKILL after the grace period for one that ignores it) and stays pending for the door.
TEST_F(ProcessTest, AnEndRequestEndsTheProgramFirst) {
  struct Case {
    const char* actions;
    int signal;
    const char* lastLine;
    int status;
  } cases[] = {
      {"wait", SIGTERM, "got SIGTERM", 0},
      {"wait", SIGHUP, "got SIGTERM", 0},
      {"stubborn", SIGTERM, "stubborn", 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    std::remove(report.c_str());
    ProgramRun run = ProbeRun(c.actions);
    run.graceMs = 200;
    DoorChild door(run, false);
    auto lines = WaitReport(report, "ready");
    ASSERT_FALSE(Field(lines, "pid").empty()) << c.actions;
    if (std::string(c.actions) == "stubborn") WaitReport(report, "stubborn");
    kill(door.pid(), c.signal);
    Outcome o;
    ASSERT_TRUE(door.Finish(o)) << c.actions;
    EXPECT_TRUE(o.result.endRequested) << c.actions;
    EXPECT_TRUE(o.endPending) << c.actions;
    EXPECT_EQ(o.result.status, c.status) << c.actions;
    EXPECT_EQ(probe::ReportLines(report).back(), c.lastLine) << c.actions;
  }
}

}  // namespace
