// The door as ENiGMA½ runs it, and a door without a sysop screen. ENiGMA½ gives a door the
// environment of its entry and nothing else (no PATH, no HOME), fills {dropFilePath} in the
// arguments only, runs it in the program's directory, and either puts the caller on a pty as
// its standard input and output (io stdio) or listens for the door to connect (io socket, a
// raw stream); its DOOR32.SYS names handle -1. With such entries each of its drop files plays.
// A door with standard output no terminal has no sysop screen: each start-up failure and
// run-time error must then reach standard error and the log, and each end one log line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <bixo/platform/cp437.h>
#include "tests/support/read_file.h"
#include "tests/e2e/door_rig.h"
#include "tests/support/loopback.h"
#include "tools/lib/standin_nodes.h"
#include "tools/lib/standin_process.h"

namespace e2e {
namespace {

using testenv::ReadFile;

namespace fs = std::filesystem;

constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\nab\r\n";
const std::string kBlock = bixo::platform::Cp437ToUtf8(0xDC) + bixo::platform::Cp437ToUtf8(0xDB);

std::string Fixture(const std::string& name) {
  return ReadFile(testenv::SourceDir() + "/tests/door/session/fixtures/enigma/" + name);
}

size_t Count(const std::string& s, const std::string& text) {
  size_t n = 0;
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

// A door started as a BBS without a console starts it: this environment and no other, standard
// error into a file, standard input and output on io (a pty's slave by name, or a descriptor),
// else /dev/null and a file; line, when set, inherited as descriptor 3.
struct Launch {
  std::string program;
  std::vector<std::string> args;
  std::string dir;
  std::vector<std::string> env;
  std::string ioTty;     // a pty's slave: opened as the controlling terminal, as ENiGMA½'s
  int ioFd = -1;
  int line = -1;
  std::string errPath, outPath;
};

pid_t Spawn(const Launch& l) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  if (chdir(l.dir.c_str()) != 0) _exit(126);
  int err = open(l.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int in = -1, out = -1;
  if (!l.ioTty.empty()) {
    in = out = open(l.ioTty.c_str(), O_RDWR);
  } else if (l.ioFd >= 0) {
    in = out = l.ioFd;
  } else {
    in = open("/dev/null", O_RDONLY);
    out = open(l.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (l.line >= 0) dup2(l.line, 3);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<char*> argv{const_cast<char*>(l.program.c_str())};
  for (const std::string& a : l.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : l.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  alarm(60);  // a door that never ends is stopped
  execve(l.program.c_str(), argv.data(), envp.data());
  _exit(127);
}

// The caller's end of a raw line (a socket, or a pty's master), shown on a CP437 terminal.
struct Caller {
  explicit Caller(int f) : fd(f) { screen.cp437 = true; }
  ~Caller() {
    if (fd >= 0) close(fd);
  }
  void Send(std::string_view s) {
    if (write(fd, s.data(), s.size()) < 0) closed = true;
  }
  bool WaitFor(const std::function<bool()>& cond, int ms) {
    const uint64_t until = NowMs() + uint64_t(ms);
    while (!cond()) {
      if (NowMs() >= until || closed) return cond();
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[8192];
      ssize_t got = read(fd, buf, sizeof buf);
      if (got <= 0) {
        closed = true;
        continue;
      }
      screen.Feed(std::string_view(buf, size_t(got)));
    }
    return true;
  }
  bool Menu() { return screen.RowContains(20, "4. Stoppen"); }
  int fd = -1;
  bool closed = false;
  VtermTerminal screen;
};

bool WordShown(const VtermTerminal& t) {
  for (int r = 3; r <= 16; ++r)
    for (int c = 1; c <= 78; ++c)
      if (t.At(c, r).ch == 'A' || t.At(c, r).ch == 'B') return true;
  return false;
}

// One word ("ab": two letters and the ten-point bonus, 12), the next word empty ends the
// game, and "4" ends the door.
void PlayOneWordAndQuit(Caller& c, const DoorInstall& install) {
  ASSERT_TRUE(c.WaitFor([&] { return c.Menu(); }, 20000)) << c.screen.Text(0, 24);
  c.Send("1");
  ASSERT_TRUE(c.WaitFor([&] { return WordShown(c.screen); }, 15000)) << c.screen.Text(0, 24);
  std::ofstream(install.progDir + "raptoets.dat", std::ios::binary | std::ios::trunc) << "\r\n\r\n";
  c.Send("ab");
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.RowContains(21, "Score : 12"); }, 10000))
      << c.screen.Text(0, 24);
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.RowContains(9, kBlock); }, 15000))
      << c.screen.Text(0, 24);
  ASSERT_TRUE(c.WaitFor([&] { return !c.screen.RowContains(9, kBlock) && c.Menu(); }, 15000));
  c.Send("4");
}

// ---- ENiGMA½'s own entries ------------------------------------------------------------------

struct EnigmaEntry {
  const char* label;
  const char* fixture;   // under tests/door/session/fixtures/enigma
  const char* name;      // as ENiGMA½ names it in its drop folder
  bool socket;           // io socket (else io stdio)
  const char* scoredAs;
};

class EnigmaEntryTest : public ::testing::TestWithParam<EnigmaEntry> {};

// The entries the README gives: io stdio, `args ["{dropFilePath}"]`, `env {BIXO_COM1:
// "stdio"}`; io socket, `cmd /usr/bin/env`, `args ["BIXO_COM1=connect:127.0.0.1:{srvPort}",
// DOOR, "{dropFilePath}"]`, no env. A word is played and scored under the file's name, the
// door quits with exit code 0, the drop file is left as it was, standard error stays empty
// and the end is the log's one end line.
TEST_P(EnigmaEntryTest, OneWordPlayedScoredAndQuit) {
  const EnigmaEntry& e = GetParam();
  DoorInstall install(kOnlyAb);
  const std::string drop = install.tmp.path + "drop/node1/";
  fs::create_directories(drop);
  std::ofstream(drop + e.name, std::ios::binary) << Fixture(e.fixture);

  Launch l;
  l.dir = install.progDir;
  l.errPath = install.tmp.path + "err";
  l.outPath = install.tmp.path + "out";
  int lfd = -1, port = 0;
  tools::ConsolePty pty;
  if (e.socket) {
    lfd = testenv::ListenLoopback(&port);
    ASSERT_GE(lfd, 0);
    l.program = "/usr/bin/env";
    l.args = {"BIXO_COM1=connect:127.0.0.1:" + std::to_string(port), install.program,
              drop + e.name};
  } else {
    ASSERT_TRUE(tools::OpenConsolePty(pty));
    l.program = install.program;
    l.args = {drop + e.name};
    l.env = {"BIXO_COM1=stdio"};
    l.ioTty = pty.slaveName;
  }
  pid_t pid = Spawn(l);
  ASSERT_GT(pid, 0);
  int callerFd = -1;
  if (e.socket) {
    pollfd p{lfd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 20000), 1) << "the door did not connect: " << ReadFile(l.errPath);
    callerFd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    close(lfd);
  } else {
    callerFd = dup(pty.master);
  }
  int st = 0;
  bool exited = false;
  {
    // The caller stays on until the door has gone: its quit, not a hang-up, ends the session.
    Caller c(callerFd);
    PlayOneWordAndQuit(c, install);
    c.WaitFor([&] { return exited = exited || tools::WaitForExit(pid, 0, &st); }, 15000);
  }
  if (!exited) exited = tools::WaitForExit(pid, 15000, &st);
  EXPECT_TRUE(exited) << "the door did not end";
  if (!e.socket) tools::CloseConsolePty(pty);
  EXPECT_EQ(tools::ExitCodeOf(st), 0);
  auto scores = install.Scores();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores[0].name, e.scoredAs);
  EXPECT_EQ(scores[0].score, 12);
  EXPECT_EQ(ReadFile(drop + e.name), Fixture(e.fixture));
  EXPECT_EQ(ReadFile(l.errPath), "");
  const std::string log = ReadFile(install.progDir + "bixo.log");
  EXPECT_NE(log.find(drop + e.name + ": node 1, line COM1 "), std::string::npos) << log;
  EXPECT_EQ(Count(log, " ended for "), 1u) << log;
  EXPECT_NE(log.find(" raptoets ended for " + std::string(e.scoredAs) + ": quit\r\n"),
            std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(
    Enigma, EnigmaEntryTest,
    ::testing::Values(
        EnigmaEntry{"StdioDoorSys", "stdio/DOOR.SYS", "DOOR.SYS", false, "Bea Uugmy"},
        EnigmaEntry{"StdioDoor32Sys", "stdio/door32.sys", "door32.sys", false, "Bea Uugmy"},
        EnigmaEntry{"StdioDorInfo", "stdio/DORINFO1.DEF", "DORINFO1.DEF", false, "beauugmy"},
        EnigmaEntry{"SocketDoor32Sys", "socket/door32.sys", "door32.sys", true, "Bea Uugmy"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- without a sysop screen -------------------------------------------------------------------

struct Headless {
  Launch launch;
  std::string logPath;
  int caller = -1;       // the caller's end of the line, when the door has one
};

// A door in its own install with no terminal anywhere: standard output a file. The line, when
// there is one, is a socket pair: the door's end as descriptor 3 (BIXO_COM1=fd:3).
Headless HeadlessDoor(const DoorInstall& install, bool withLine) {
  Headless h;
  h.launch.program = install.program;
  h.launch.dir = install.progDir;
  h.launch.errPath = install.tmp.path + "err";
  h.launch.outPath = install.tmp.path + "out";
  h.logPath = install.tmp.path + "door.log";
  h.launch.env = {"BIXO_LOG=" + h.logPath, "PATH=/usr/bin:/bin"};
  if (withLine) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0) {
      h.launch.line = sv[1];
      h.caller = sv[0];
      h.launch.env.push_back("BIXO_COM1=fd:3");
    }
  }
  return h;
}

struct Failure {
  const char* label;
  // Sets the door up in its install (its drop file, settings, the line on stdio).
  std::function<void(const DoorInstall&, Headless&)> setUp;
  bool withLine;
  // After the start: what the caller does (nothing when empty).
  std::function<void(Caller&, pid_t)> caller;
  std::vector<std::string> messages;  // each on standard error and in the log ("DIR" is the
                                      // door's directory, "NODE" node 1's)
  int exitCode;
  const char* end;  // the end's log line after "ended...: ", nullptr: none (before the session)
};

// Each failure of a door without a sysop screen leaves its message, with its reason, once on
// standard error (as "raptoets: MESSAGE") and in the log; a session that began leaves one end
// line.
TEST(HeadlessDoor, EachFailureLeavesItsMessageOnStandardErrorAndInTheLog) {
  auto dropFile = [](const DoorInstall& install, Headless& h, const std::string& fixture,
                     const std::string& name) {
    std::ofstream(install.progDir + name, std::ios::binary) << Fixture(fixture);
    h.launch.args = {install.progDir + name};
  };
  const Failure failures[] = {
      {"no BBS", [](const DoorInstall&, Headless&) {}, false, nullptr,
       {"No sysop screen (standard output is not a terminal): the sysop's messages go to "
        "standard error and the log",
        "\xE2\x96\xA0 No BBS system detected, halting !",
        "\xE2\x96\xA0 Looked for CONFIG.RA in DIR (RA not set), then DOOR32.SYS or DOOR.SYS in "
        "DIR"},
       0, nullptr},
      {"a bad drop file",
       [&](const DoorInstall& i, Headless& h) {
         dropFile(i, h, "socket/door32.sys", "door32.sys");
       },
       false, nullptr,
       {"Bad DOOR32.SYS DIRdoor32.sys: line 2 (comm handle) is -1: the BBS shares no line with "
        "the door; name it in BIXO_COM1"},
       0, nullptr},
      {"a line that will not open",
       [&](const DoorInstall& i, Headless& h) {
         dropFile(i, h, "stdio/DOOR.SYS", "DOOR.SYS");
         h.launch.env.push_back("BIXO_COM1=/dev/raptoets-no-such-line");
       },
       false, nullptr,
       {"Unable to initialize fossil driver!! (COM1 /dev/raptoets-no-such-line: No such file or "
        "directory)"},
       0, "start-up failure (Unable to initialize fossil driver!!)"},
      {"a RemoteAccess node without EXITINFO.BBS",
       [](const DoorInstall& i, Headless& h) {
         fs::create_directories(tools::NodeDir(i.root, 1));
         h.launch.dir = tools::NodeDir(i.root, 1);
         h.launch.env.push_back("RA=" + tools::SystemDir(i.root));
         h.logPath = tools::LogPath(i.root);  // CONFIG.RA's log
       },
       false, nullptr,
       {"\xE2\x96\xA0 Error opening EXITINFO.BBS! (READ) (NODEEXITINFO.BBS: No such file or "
        "directory)"},
       0, "start-up failure (\xE2\x96\xA0 Error opening EXITINFO.BBS! (READ))"},
      {"an unusable BIXO_CONSOLE",
       [&](const DoorInstall& i, Headless& h) {
         dropFile(i, h, "stdio/DOOR.SYS", "DOOR.SYS");
         int sv[2];
         if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
         h.launch.ioFd = sv[1];
         h.caller = sv[0];
         h.launch.env.push_back("BIXO_COM1=stdio");
         h.launch.env.push_back("BIXO_CONSOLE=/dev/pts/raptoets-none");
       },
       false,
       // The door plays on without a screen; the caller hangs up at the menu.
       [](Caller& c, pid_t) {
         ASSERT_TRUE(c.WaitFor([&] { return c.Menu(); }, 20000)) << c.screen.Text(0, 24);
         close(c.fd);
         c.fd = -1;
         c.closed = true;
       },
       {"No sysop screen (BIXO_CONSOLE /dev/pts/raptoets-none cannot be the sysop's screen: No "
        "such file or directory): the sysop's messages go to standard error and the log"},
       0, "hang-up (carrier lost)"},
      {"a run-time error",
       [&](const DoorInstall& i, Headless& h) {
         dropFile(i, h, "stdio/DOOR.SYS", "DOOR.SYS");
         // A score table cut short: the top 10 cannot be read.
         std::ofstream(i.progDir + "raptoets.sco", std::ios::binary) << "kort";
       },
       true,
       [](Caller& c, pid_t) {
         ASSERT_TRUE(c.WaitFor([&] { return c.Menu(); }, 20000)) << c.screen.Text(0, 24);
         c.Send("2");
       },
       {"Runtime error 100 at ", "within door, back to the BBS.",
        "The score table DIRraptoets.sco is shorter than 440 bytes"},
       100, "run-time error 100"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.label);
    DoorInstall install(kOnlyAb);
    Headless h = HeadlessDoor(install, f.withLine);
    f.setUp(install, h);
    pid_t pid = Spawn(h.launch);
    ASSERT_GT(pid, 0);
    if (h.launch.line >= 0) close(h.launch.line);
    if (h.launch.ioFd >= 0) close(h.launch.ioFd);
    if (f.caller) {
      Caller c(h.caller);
      h.caller = -1;
      f.caller(c, pid);
      c.WaitFor([&] { return c.closed; }, 20000);  // read to the end, so no write waits
    }
    int st = 0;
    ASSERT_TRUE(tools::WaitForExit(pid, 20000, &st))
        << "the door did not end: " << ReadFile(h.launch.errPath);
    EXPECT_EQ(tools::ExitCodeOf(st), f.exitCode);
    if (h.caller >= 0) close(h.caller);
    const std::string err = ReadFile(h.launch.errPath);
    // The log is CP437, as the BBS's logs are; standard error is UTF-8.
    std::string log;
    for (char ch : ReadFile(h.logPath))
      log += uint8_t(ch) >= 0x80 ? bixo::platform::Cp437ToUtf8(uint8_t(ch)) : std::string(1, ch);
    for (std::string m : f.messages) {
      for (size_t at; (at = m.find("DIR")) != std::string::npos;) m.replace(at, 3, install.progDir);
      const std::string node = tools::NodeDir(install.root, 1);
      for (size_t at; (at = m.find("NODE")) != std::string::npos;) m.replace(at, 4, node);
      EXPECT_EQ(Count(err, m), 1u) << "standard error has not once: " << m << "\n" << err;
      EXPECT_NE(log.find(m), std::string::npos) << "the log lacks: " << m << "\n" << log;
    }
    EXPECT_EQ(err.rfind("raptoets: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\\'), std::string::npos) << "a DOS backslash in a Linux path: " << err;
    if (f.end) {
      EXPECT_EQ(Count(log, " ended"), 1u) << log;
      EXPECT_NE(log.find(": " + std::string(f.end) + "\r\n"), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find(" ended"), std::string::npos) << log;
    }
  }
}

// ENiGMA½ sends SIGHUP the moment its caller hangs up, before the door sees the line drop: the
// end is the hang-up, logged once, and the door ends with exit code 0.
TEST(HeadlessDoor, SighupEndsTheSessionAsAHangUp) {
  DoorInstall install(kOnlyAb);
  Headless h = HeadlessDoor(install, true);
  std::ofstream(install.progDir + "DOOR.SYS", std::ios::binary) << Fixture("stdio/DOOR.SYS");
  h.launch.args = {install.progDir + "DOOR.SYS"};
  pid_t pid = Spawn(h.launch);
  ASSERT_GT(pid, 0);
  close(h.launch.line);
  Caller c(h.caller);
  ASSERT_TRUE(c.WaitFor([&] { return c.Menu(); }, 20000)) << c.screen.Text(0, 24);
  kill(pid, SIGHUP);
  int st = 0;
  ASSERT_TRUE(tools::WaitForExit(pid, 15000, &st));
  EXPECT_EQ(tools::ExitCodeOf(st), 0);
  const std::string log = ReadFile(h.logPath);
  EXPECT_EQ(Count(log, " ended"), 1u) << log;
  EXPECT_NE(log.find(" raptoets ended for Bea Uugmy: hang-up (SIGHUP)\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(ReadFile(h.launch.errPath), "");
}

}  // namespace
}  // namespace e2e
