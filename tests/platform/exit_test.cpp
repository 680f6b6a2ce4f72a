// The end of the program: every kind of end runs the exit chain once with the right code.
// In-process cases use the terminate hook; signals and crashes run in forked children, which
// report each run of their exit procedure through a pipe.
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"

using namespace bixo::platform;

namespace {

struct HaltedAt {
  int code;
};

std::vector<std::string> calls;  // what the in-process exit procedures saw
ExitProcType savedA = nullptr, savedB = nullptr;

void ThrowOnTerminate(int code) { throw HaltedAt{code}; }

// Records the end as seen from the chain.
std::string Seen(const char* who) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s code=%d rt=%d", who, exitState.ExitCode,
                exitState.runtimeError ? 1 : 0);
  return buf;
}

// The chain's members, joined the way a door joins it (SetExitProc), each putting the one it
// replaced back first.
void ProcA() {
  SetExitProc(savedA);
  calls.push_back(Seen("A"));
}
void ProcB() {
  SetExitProc(savedB);
  calls.push_back(Seen("B"));
}
void ProcHaltsAgain() {
  SetExitProc(savedB);
  calls.push_back(Seen("H"));
  Halt(9);
}

// Installs A, then B in front of it (B runs first and passes on to A).
void InstallAB() {
  savedA = SetExitProc(ProcA);
  savedB = SetExitProc(ProcB);
}

class EndInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEndOfProgram();
    SetTerminateHook(ThrowOnTerminate);
    calls.clear();
  }
  void TearDown() override { ResetEndOfProgram(); }

  int Run(const std::function<void()>& body) {
    try {
      body();
    } catch (const HaltedAt& h) {
      return h.code;
    }
    return -1;
  }
};

__attribute__((noinline)) void CallRunError() { RunError(106); }

}  // namespace

TEST_F(EndInProcess, HaltRunsTheChainOnceWithItsCode) {
  InstallAB();
  EXPECT_EQ(Run([] { Halt(3); }), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"B code=3 rt=0", "A code=3 rt=0"}));
  EXPECT_TRUE(exitState.ending);
  EXPECT_EQ(exitState.ExitProc, nullptr);
  // A second end does not run the chain again.
  EXPECT_EQ(Run([] { Halt(4); }), 4);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EndInProcess, HaltDefaultsToZero) {
  InstallAB();
  EXPECT_EQ(Run([] { Halt(); }), 0);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EndInProcess, RunErrorCarriesCodeAndCallerLocation) {
  InstallAB();
  EXPECT_EQ(Run([] { CallRunError(); }), 106);
  EXPECT_EQ(calls, (std::vector<std::string>{"B code=106 rt=1", "A code=106 rt=1"}));
  // The location is the return address in CallRunError, as an offset in the program file.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&CallRunError), &info), 0);
  uintptr_t fn = reinterpret_cast<uintptr_t>(&CallRunError) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  uint32_t loc = (uint32_t{exitState.errorSegment} << 16) | exitState.errorOffset;
  EXPECT_GT(loc, static_cast<uint32_t>(fn));
  EXPECT_LT(loc, static_cast<uint32_t>(fn) + 256);
}

TEST_F(EndInProcess, HaltInsideAnExitProcFinishesTheChainWithTheNewCode) {
  savedA = SetExitProc(ProcA);
  savedB = SetExitProc(ProcHaltsAgain);
  EXPECT_EQ(savedB, ProcA);
  EXPECT_EQ(Run([] { Halt(1); }), 9);
  EXPECT_EQ(calls, (std::vector<std::string>{"H code=1 rt=0", "A code=9 rt=0"}));
}

TEST_F(EndInProcess, ResetArmsTheChainAgain) {
  InstallAB();
  Run([] { Halt(2); });
  ResetEndOfProgram();
  SetTerminateHook(ThrowOnTerminate);
  EXPECT_FALSE(exitState.ending);
  EXPECT_EQ(exitState.ExitCode, 0);
  calls.clear();
  InstallAB();
  EXPECT_EQ(Run([] { Halt(5); }), 5);
  EXPECT_EQ(calls.size(), 2u);
}

TEST(CrashCodes, ClassicRunTimeErrors) {
  struct Case {
    int sig, siCode, code;
  };
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, 216}, {SIGBUS, BUS_ADRALN, 216}, {SIGILL, ILL_ILLOPN, 216},
      {SIGFPE, FPE_INTDIV, 200},   {SIGFPE, FPE_INTOVF, 215}, {SIGFPE, FPE_FLTINV, 207},
      {SIGFPE, SI_USER, 200},      {SIGABRT, SI_USER, 217},
  };
  for (const Case& c : cases) EXPECT_EQ(CrashErrorCode(c.sig, c.siCode), c.code) << c.sig;
}

// ---- real child processes ----------------------------------------------------------------

namespace {

int reportFd = -1;

// The child's exit procedure: one line per run.
void ChildProc() {
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "code=%d rt=%d loc=%04X:%04X\n", exitState.ExitCode,
                        exitState.runtimeError ? 1 : 0, exitState.errorSegment, exitState.errorOffset);
  ssize_t w = write(reportFd, buf, static_cast<size_t>(n));
  (void)w;
}

struct ChildEnd {
  int status = -1;          // exit status, or -1 when killed by a signal
  int signal = 0;
  std::vector<std::string> reports;
};

// Forks, installs the end of program and the reporting exit procedure in the child, runs body
// there (which must end the program) and collects the outcome. ready (optional) runs in the
// parent after the child wrote "ready" through the report pipe.
ChildEnd RunChild(const std::function<void()>& body, const std::function<void(pid_t)>& ready = {}) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    reportFd = fds[1];
    ResetDisplay();  // a terminal an earlier test closed may have had the pipe's number
    ResetEndOfProgram();
    InstallEndOfProgram();
    exitState.ExitProc = ChildProc;
    body();
    _exit(99);  // body returned: not an end at all
  }
  close(fds[1]);
  ChildEnd end;
  std::string data;
  char buf[256];
  ssize_t n;
  bool readySeen = false;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    data.append(buf, static_cast<size_t>(n));
    if (ready && !readySeen && data.find("ready\n") != std::string::npos) {
      readySeen = true;
      data.erase(data.find("ready\n"), 6);
      ready(pid);
    }
  }
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) end.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) end.signal = WTERMSIG(st);
  size_t pos;
  while ((pos = data.find('\n')) != std::string::npos) {
    end.reports.push_back(data.substr(0, pos));
    data.erase(0, pos + 1);
  }
  return end;
}

void SayReady() {
  ssize_t w = write(reportFd, "ready\n", 6);
  (void)w;
}

volatile int zero = 0;
int* volatile nullPointer = nullptr;

__attribute__((no_sanitize("undefined"))) void WriteThroughNull() { *nullPointer = 1; }

__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  volatile int x = 10 / zero;
  (void)x;
}

__attribute__((noinline)) int Recurse(int n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  return n == 0 ? 0 : Recurse(n + 1) + pad[0];
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
// The door's own crash handler must see the faults, as it does without the sanitizer.
extern "C" const char* __asan_default_options() { return "allow_user_segv_handler=1"; }
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

TEST(EndInChild, EveryKindOfEndRunsTheChainOnce) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int status;
    const char* report;  // the chain's view, location left out
  };
  const Case cases[] = {
      {"return from main", [] { std::exit(0); }, 0, "code=0 rt=0"},
      {"Halt", [] { Halt(7); }, 7, "code=7 rt=0"},
      {"RunError", [] { RunError(106); }, 106, "code=106 rt=1"},
      {"SIGSEGV", [] { WriteThroughNull(); }, 216, "code=216 rt=1"},
      {"SIGFPE", [] { kSanitized ? (void)raise(SIGFPE) : DivideByZero(); }, 200, "code=200 rt=1"},
      {"SIGILL", [] { __builtin_trap(); }, 216, "code=216 rt=1"},
      {"SIGBUS", [] { raise(SIGBUS); }, 216, "code=216 rt=1"},
      {"abort", [] { std::abort(); }, 217, "code=217 rt=1"},
      {"SIGTERM", [] { raise(SIGTERM); CheckPendingSignals(); }, 0, "code=0 rt=0"},
      {"SIGHUP", [] { raise(SIGHUP); CheckPendingSignals(); }, 0, "code=0 rt=0"},
      {"SIGHUP seen by a key poll", [] { raise(SIGHUP); BiosKeyAvailable(); }, 0, "code=0 rt=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildEnd end = RunChild(c.body);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.status, c.status);
    ASSERT_EQ(end.reports.size(), 1u);
    EXPECT_EQ(end.reports[0].substr(0, end.reports[0].find(" loc=")), c.report);
  }
}

TEST(EndInChild, CrashLocationIsTheFaultingCode) {
  ChildEnd end = RunChild([] { WriteThroughNull(); });
  ASSERT_EQ(end.reports.size(), 1u);
  EXPECT_NE(end.reports[0].find(" loc="), std::string::npos);
  EXPECT_EQ(end.reports[0].find("loc=0000:0000"), std::string::npos);
}

TEST(EndInChild, StackOverflowEndsThroughTheChain) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's own stack handling takes over";
  ChildEnd end = RunChild([] {
    rlimit rl{1 << 20, 1 << 20};
    setrlimit(RLIMIT_STACK, &rl);
    Recurse(1);
  });
  EXPECT_EQ(end.status, 216);
  EXPECT_EQ(end.reports.size(), 1u);
}

TEST(EndInChild, SignalWakesTheWaitDescriptor) {
  ChildEnd end = RunChild([] {
    pollfd p{SignalWakeFd(), POLLIN, 0};
    if (p.fd < 0 || poll(&p, 1, 0) != 0) _exit(90);  // nothing yet
    raise(SIGTERM);
    if (poll(&p, 1, 0) != 1) _exit(91);  // the signal made it readable
    CheckPendingSignals();
    _exit(92);
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.reports.size(), 1u);
}

TEST(EndInChild, SignalFromOutsideEndsABlockedKeyRead) {
  ChildEnd end = RunChild(
      [] {
        SayReady();
        BiosReadKey();  // blocks: no terminal, no keys
      },
      [](pid_t pid) { kill(pid, SIGTERM); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.reports, (std::vector<std::string>{"code=0 rt=0 loc=0000:0000"}));
}

TEST(EndInChild, BrokenPipeDoesNotEndTheProgram) {
  ChildEnd end = RunChild([] {
    int p[2];
    if (pipe(p) != 0) _exit(90);
    close(p[0]);
    ssize_t w = write(p[1], "x", 1);
    Halt(w < 0 ? 4 : 5);
  });
  EXPECT_EQ(end.status, 4);
  EXPECT_EQ(end.reports.size(), 1u);
}

TEST(EndInChild, SignalDuringTheChainKeepsTheFirstEnd) {
  ChildEnd end = RunChild([] {
    static ExitProcType next;
    next = exitState.ExitProc;
    exitState.ExitProc = [] {
      exitState.ExitProc = next;
      raise(SIGTERM);
      CheckPendingSignals();  // ignored: the program is ending already
    };
    RunError(201);
  });
  EXPECT_EQ(end.status, 201);
  EXPECT_EQ(end.reports.size(), 1u);
}

TEST(EndInChild, CrashInsideTheChainStillLeaves) {
  ChildEnd end = RunChild([] {
    static ExitProcType next;
    next = exitState.ExitProc;
    exitState.ExitProc = [] {
      exitState.ExitProc = next;
      WriteThroughNull();
    };
    Halt(3);
  });
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 216);
  EXPECT_TRUE(end.reports.empty());  // the rest of the chain is given up
}

// ---- in a real terminal: every end leaves the sysop's terminal usable -----------------------

#include <fstream>
#include <sstream>

#include "tests/support/read_file.h"
#include "tests/platform/probe_program.h"
#include "tests/support/tmux_session.h"

namespace {

using testenv::ReadFile;

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(EndInTerminal, EveryEndRestoresTheTerminal) {
  struct Case {
    const char* mode;
    int signal;  // sent instead of a key
    int status;
    const char* chain;
  };
  const Case cases[] = {
      {"normal", 0, 0, "chain code=0 rt=0"},        {"halt", 0, 3, "chain code=3 rt=0"},
      {"runerror", 0, 201, "chain code=201 rt=1"},  {"segv", 0, 216, "chain code=216 rt=1"},
      {"abort", 0, 217, "chain code=217 rt=1"},     {"term", SIGTERM, 0, "chain code=0 rt=0"},
      {"hup", SIGHUP, 0, "chain code=0 rt=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string report = probe::ReportPath(c.mode);
    tmuxtest::Session s;
    ASSERT_TRUE(tmuxtest::Start(s, "PS1='PROMPT$ ' exec /bin/sh"));
    ASSERT_TRUE(tmuxtest::WaitForText(s, "PROMPT$"));
    tmuxtest::SendKeys(s, tmuxtest::Quoted(probe::ProbePath()) + " " + c.mode + " " +
                                  tmuxtest::Quoted(report) + "; echo END-$?");
    tmuxtest::SendKey(s, "Enter");
    ASSERT_TRUE(tmuxtest::WaitForText(s, std::string("PROBE READY ") + c.mode));
    EXPECT_EQ(tmuxtest::Query(s, "#{alternate_on}"), "1");
    EXPECT_EQ(tmuxtest::Query(s, "#{cursor_x},#{cursor_y}"), "4,13");

    if (c.signal) {
      std::string pidLine = ReadFile(report);
      ASSERT_EQ(pidLine.rfind("pid ", 0), 0u);
      kill(std::atoi(pidLine.c_str() + 4), c.signal);
    } else {
      tmuxtest::SendKeys(s, "x");
    }
    std::string end = "END-" + std::to_string(c.status);
    ASSERT_TRUE(tmuxtest::WaitForText(s, end)) << tmuxtest::Capture(s);
    ASSERT_TRUE(tmuxtest::WaitForText(s, end + "\nPROMPT$"));

    // The last screen stays on the terminal above the prompt, and a run-time error's line
    // below it.
    std::string shown = tmuxtest::Capture(s);
    size_t ready = shown.find(std::string("PROBE READY ") + c.mode);
    EXPECT_NE(ready, std::string::npos) << shown;
    EXPECT_LT(ready, shown.find(end)) << shown;
    const bool rt = std::string(c.chain).find("rt=1") != std::string::npos;
    const std::string rtLine = "Runtime error " + std::to_string(c.status) + " at ";
    EXPECT_EQ(shown.find("\n" + rtLine) != std::string::npos, rt) << shown;
    if (rt) {
      EXPECT_LT(shown.find(rtLine), shown.find(end)) << shown;
    }

    // Primary screen back, cursor shown, colours reset.
    EXPECT_EQ(tmuxtest::Query(s, "#{alternate_on}"), "0");
    EXPECT_EQ(tmuxtest::Query(s, "#{cursor_flag}"), "1");
    auto cells = tmuxtest::ParseStyled(tmuxtest::CaptureWithEscapes(s));
    int row = std::atoi(tmuxtest::Query(s, "#{cursor_y}").c_str());
    ASSERT_LT(static_cast<size_t>(row), cells.size());
    ASSERT_FALSE(cells[row].empty());
    EXPECT_EQ(cells[row][0].glyph, "P");
    EXPECT_EQ(cells[row][0].fg, -1);
    EXPECT_EQ(cells[row][0].bg, -1);

    // The terminal's modes are the shell's again.
    tmuxtest::SendKeys(s, "stty -a | tr ' ' '\\n' | grep -x -e '-*icanon' -e '-*echo' -e '-*isig' -e '-*icrnl' | tr '\\n' ' '; echo STTY-$((6*7))");
    tmuxtest::SendKey(s, "Enter");
    ASSERT_TRUE(tmuxtest::WaitForText(s, "STTY-42"));
    std::string text = tmuxtest::Capture(s);
    EXPECT_NE(text.find("\nicrnl isig icanon echo STTY-42"), std::string::npos) << text;

    // The exit chain ran exactly once, with the end's code.
    std::string rep = ReadFile(report);
    EXPECT_EQ(CountOf(rep, "chain "), 1) << rep;
    EXPECT_NE(rep.find(c.chain), std::string::npos) << rep;
    std::remove(report.c_str());
  }
}
