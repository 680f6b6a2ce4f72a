// The stand-in as a telnet BBS: the system's telnet client plays a game through it, and fifty
// callers at once each finish a game, with the score table and the log shared by all nodes.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <bixo/platform/cp437.h>
#include "tests/e2e/door_rig.h"
#include "tests/support/loopback.h"
#include "tests/support/pty_screen.h"
#include "tools/lib/standin_dropfiles.h"

namespace e2e {
namespace {

// Every word is empty: a game ends right after the count-down, each key typed during it
// counting as a finished word (ten points).
constexpr const char* kEmptyWords = "\r\n\r\n\r\n\r\n";

// The start of the game-over banner's first row (the count-down's digits have no such row).
const std::string kHalf = bixo::platform::Cp437ToUtf8(0xDC), kFull = bixo::platform::Cp437ToUtf8(0xDB);
const std::string kBlock = kHalf + kFull + kFull + kFull + kFull + kFull + kHalf + " " + kHalf;

// The local time of day in minutes, as the door stamps EXITINFO.BBS.
int MinuteOfDay() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 60 + local.tm_min;
}

// Whether an "HH:MM" stamp lies between two minutes of the day (across midnight, too).
bool StampedBetween(const std::string& hhmm, int from, int to) {
  if (hhmm.size() != 5 || hhmm[2] != ':') return false;
  int m = std::atoi(hhmm.c_str()) * 60 + std::atoi(hhmm.c_str() + 3);
  return from <= to ? m >= from && m <= to : m >= from || m <= to;
}

// Whether a log line is whole: "> DD-Mon HH:MM:SS RAnn text", a third digit of the node
// allowed, printable text, ending in CR (the LF has been taken off).
bool WholeLogLine(const std::string& line) {
  const std::string shape = "> 99-aaa 99:99:99 RA99";  // 9: a digit, a: a letter
  if (line.size() < shape.size() + 3 || line.back() != '\r') return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const uint8_t c = uint8_t(line[i]);
    if (shape[i] == '9' ? !isdigit(c) : shape[i] == 'a' ? !isalpha(c) : c != shape[i])
      return false;
  }
  size_t at = shape.size();
  if (isdigit(uint8_t(line[at]))) ++at;
  if (line[at] != ' ' || at + 2 > line.size() - 1) return false;
  for (size_t i = at + 1; i + 1 < line.size(); ++i)
    if (line[i] < ' ' || line[i] > '~') return false;
  return true;
}

// bbs_standin --listen 0 on a test tree, its report lines collected as they come.
class Standin {
 public:
  explicit Standin(const DoorInstall& install, std::vector<std::string> extra = {}) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::string prog = BuildDir() + "/bbs_standin";
    std::vector<std::string> args = {prog, "--listen", "0", "--quiet", "--root", install.root,
                                     "--door", install.program};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      execv(prog.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
    WaitFor([&] { return port_ > 0 || exited_; }, 10000);
  }
  ~Standin() {
    Stop();
    if (out_ >= 0) close(out_);
  }
  int port() const { return port_; }
  const std::string& output() const { return text_; }

  // Reads what the stand-in printed within ms.
  void Pump(int ms) {
    if (out_ < 0) return;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    ssize_t got = read(out_, buf, sizeof buf);
    if (got <= 0) {
      text_ += partial_;
      partial_.clear();
      close(out_);
      out_ = -1;
      return;
    }
    // Only whole lines count: a check never sees half a report line.
    partial_.append(buf, size_t(got));
    size_t end = partial_.rfind('\n');
    if (end == std::string::npos) return;
    text_.append(partial_, 0, end + 1);
    partial_.erase(0, end + 1);
    if (port_ == 0) {
      size_t at = text_.find("listening on ");
      size_t end = text_.find('\n', at);
      if (at != std::string::npos && end != std::string::npos)
        port_ = std::atoi(text_.c_str() + at + 13);
    }
  }
  bool WaitFor(const std::function<bool()>& cond, int ms) {
    const uint64_t until = NowMs() + uint64_t(ms);
    while (!cond()) {
      if (NowMs() >= until) return false;
      Pump(20);
    }
    return true;
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (size_t at = text_.find(what); at != std::string::npos; at = text_.find(what, at + 1)) ++n;
    return n;
  }
  // Ends the stand-in with SIGTERM; false when it had to be killed.
  bool Stop() {
    if (pid_ <= 0 || exited_) return true;
    kill(pid_, SIGTERM);
    int st;
    bool ended = tools::WaitForExit(pid_, 15000, &st);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &st, 0);
    }
    exited_ = true;
    while (out_ >= 0) Pump(50);
    return ended && tools::ExitCodeOf(st) == 0;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  bool exited_ = false;
  std::string text_;
  std::string partial_;  // the start of a line still on its way
};

TEST(Listener, SystemTelnetClientPlaysAGameAndQuits) {
  ASSERT_EQ(access("/usr/bin/telnet", X_OK), 0) << "no /usr/bin/telnet";
  DoorInstall install(kEmptyWords);
  Standin bbs(install);
  ASSERT_GT(bbs.port(), 0) << bbs.output();

  // The telnet client runs in a terminal of its own: a pty read by libvterm.
  tools::DoorLaunch launch;
  launch.program = "/usr/bin/telnet";
  launch.args = {"127.0.0.1", std::to_string(bbs.port())};
  launch.env = {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}};
  testsupport::PtyScreen telnet;
  ASSERT_TRUE(telnet.Start(launch));
  telnet.also = [&] { bbs.Pump(0); };
  const VtermTerminal& screen = telnet.screen;
  auto waitFor = [&](const std::function<bool()>& cond, int ms) { return telnet.WaitFor(cond, ms); };
  auto type = [&](std::string_view keys) { telnet.Type(keys); };
  auto shows = [&](const char* text) { return [&screen, text] { return screen.Contains(text); }; };

  ASSERT_TRUE(waitFor(shows("What is your name?"), 10000)) << screen.Text(0, 24);
  type("Tel Net\r");
  ASSERT_TRUE(waitFor(shows("[U]"), 10000)) << screen.Text(0, 24);
  type("u");
  ASSERT_TRUE(waitFor(shows("1. Start spel"), 20000)) << screen.Text(0, 24);
  type("1x");  // one key during the count-down: ten points
  ASSERT_TRUE(waitFor([&] { return screen.RowContains(9, kBlock); }, 20000)) << screen.Text(0, 24);
  ASSERT_TRUE(waitFor([&] { return !screen.RowContains(9, kBlock); }, 10000));
  type("2");
  ASSERT_TRUE(waitFor([&] { return screen.RowContains(8, "Tel Net") && screen.RowContains(8, "10"); },
                      10000))
      << screen.Text(0, 24);
  ASSERT_TRUE(waitFor([&] { return !screen.Contains("Naam "); }, 10000));
  type("4");
  EXPECT_TRUE(waitFor([&] { return telnet.ended; }, 15000)) << "telnet still connected:\n"
                                                           << screen.Text(0, 24);
  EXPECT_TRUE(bbs.WaitFor([&] { return bbs.Count("node 1: exit code") == 1; }, 10000)) << bbs.output();
  EXPECT_NE(bbs.output().find("node 1: Tel Net connected"), std::string::npos) << bbs.output();
  EXPECT_NE(bbs.output().find("node 1: exit code 0"), std::string::npos) << bbs.output();
  auto scores = install.Scores();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores[0].name, "Tel Net");
  EXPECT_EQ(scores[0].score, 10);
}

// One caller of many: a socket, its terminal, and where it stands.
struct Caller {
  int fd = -1;
  std::unique_ptr<VtermTerminal> screen = std::make_unique<VtermTerminal>();
  int stage = 0;
  int keys = 0;         // keys typed during the count-down: the score is ten times that
  bool hangUp = false;  // leaves by dropping the line at the menu instead of "4"
  std::string name;
  uint8_t iac = 0;      // telnet commands are taken out before the terminal sees them
  bool done = false;
};

// Drops telnet commands from the stand-in's and the door's bytes.
std::string StripTelnet(Caller& c, const char* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = uint8_t(p[i]);
    switch (c.iac) {
      case 0: if (b == 255) c.iac = 1; else out += char(b); break;
      case 1:
        if (b == 255) { out += char(b); c.iac = 0; }
        else if (b >= 251) c.iac = 2;
        else if (b == 250) c.iac = 3;
        else c.iac = 0;
        break;
      case 2: c.iac = 0; break;
      case 3: if (b == 255) c.iac = 4; break;
      default: c.iac = b == 240 ? 0 : 3; break;
    }
  }
  return out;
}

// A connected caller that reads what arrives into a terminal (telnet commands taken out when
// the line speaks telnet) and keeps the raw bytes.
struct RawCaller {
  RawCaller() = default;  // fd set by the test
  explicit RawCaller(int port) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~RawCaller() {
    if (fd >= 0) close(fd);
  }
  void Send(std::string_view s) { send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
  bool WaitFor(const std::function<bool()>& cond, int ms, bool telnet) {
    const uint64_t until = NowMs() + uint64_t(ms);
    while (!cond()) {
      if (NowMs() >= until || closed) return cond();
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[8192];
      ssize_t got = recv(fd, buf, sizeof buf, 0);
      if (got <= 0) {
        closed = true;
        continue;
      }
      raw.append(buf, size_t(got));
      screen.Feed(telnet ? StripTelnet(state, buf, size_t(got)) : std::string(buf, size_t(got)));
    }
    return true;
  }
  int fd = -1;
  bool closed = false;
  std::string raw;
  Caller state;
  VtermTerminal screen;
};

TEST(Listener, AnswersTypedAheadReachTheDoorWhole) {
  const int startedAt = MinuteOfDay();
  DoorInstall install(kEmptyWords);
  Standin bbs(install);
  ASSERT_GT(bbs.port(), 0) << bbs.output();
  RawCaller c(bbs.port());
  ASSERT_GE(c.fd, 0);
  // Name, character set and the first menu key in one go, the line end split as telnet does.
  c.Send("Fast Caller\r");
  c.Send(std::string("\0u3", 3));
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.Contains("Wat is RapToets..."); }, 20000, true))
      << c.screen.Text(0, 24);
  ASSERT_TRUE(c.WaitFor([&] { return !c.screen.Contains("Wat is RapToets"); }, 15000, true));
  c.Send("4");
  EXPECT_TRUE(c.WaitFor([&] { return c.closed; }, 15000, true));
  ASSERT_TRUE(bbs.WaitFor([&] { return bbs.Count("node 1: exit code 0\n") == 1; }, 10000))
      << bbs.output();
  EXPECT_NE(bbs.output().find("node 1: Fast Caller connected"), std::string::npos) << bbs.output();
  // The door has ended, so the record is final: stamped with the time of its writing. The
  // stand-in reports the changed fields after the exit code; wait for that line itself. When
  // the door wrote at the very minute the stand-in's record names, nothing changed at all.
  bixo::door::core::ExitInfoRecord rec;
  ASSERT_TRUE(tools::ReadNodeExitInfo(install.root, 1, rec));
  const std::string written = rec.TimeOfCreation();
  EXPECT_TRUE(StampedBetween(written, startedAt, MinuteOfDay())) << written;
  const std::string laidOut = tools::MakeCallerExitInfo(tools::CallerSetup{}).TimeOfCreation();
  const std::string report = written == laidOut
                                 ? "node 1: EXITINFO.BBS unchanged\n"
                                 : "node 1: EXITINFO.BBS TimeOfCreation " + laidOut + " -> " +
                                       written + "\n";
  EXPECT_TRUE(bbs.WaitFor([&] { return bbs.Count(report) == 1; }, 10000))
      << report << bbs.output();
}

TEST(Listener, ANameOnAnotherLineIsAskedAgain) {
  DoorInstall install(kEmptyWords);
  Standin bbs(install);
  ASSERT_GT(bbs.port(), 0) << bbs.output();
  // The name is taken from the moment it is given: the first caller still has the character
  // set to answer when the second one asks for the same name.
  RawCaller first(bbs.port());
  first.Send("Twin\r\n");
  ASSERT_TRUE(first.WaitFor([&] { return first.screen.Contains("[U]"); }, 10000, true))
      << first.screen.Text(0, 24);
  RawCaller second(bbs.port());
  second.Send("Twin\r\n");
  ASSERT_TRUE(second.WaitFor([&] { return second.screen.Contains("on another line already"); },
                             10000, true))
      << second.screen.Text(0, 24);
  second.Send("Twin Two\r\nu");
  first.Send("u");
  ASSERT_TRUE(first.WaitFor([&] { return first.screen.Contains("4. Stoppen"); }, 20000, true))
      << first.screen.Text(0, 24);
  ASSERT_TRUE(second.WaitFor([&] { return second.screen.Contains("4. Stoppen"); }, 20000, true))
      << second.screen.Text(0, 24);
  first.Send("4");
  second.Send("4");
  EXPECT_TRUE(first.WaitFor([&] { return first.closed; }, 15000, true));
  EXPECT_TRUE(second.WaitFor([&] { return second.closed; }, 15000, true));
  EXPECT_TRUE(bbs.WaitFor([&] { return bbs.Count(": exit code 0") == 2; }, 10000)) << bbs.output();
  EXPECT_NE(bbs.output().find("node 1: Twin connected"), std::string::npos) << bbs.output();
  EXPECT_NE(bbs.output().find("node 2: Twin Two connected"), std::string::npos) << bbs.output();
}

TEST(Listener, AStopEndsACallerStillBeingAsked) {
  DoorInstall install(kEmptyWords);
  Standin bbs(install);
  ASSERT_GT(bbs.port(), 0) << bbs.output();
  RawCaller c(bbs.port());
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.Contains("What is your name?"); }, 10000, true))
      << c.screen.Text(0, 24);
  // The caller says nothing; the stand-in does not wait out the prompt's two minutes.
  EXPECT_TRUE(bbs.Stop()) << bbs.output();
  EXPECT_EQ(bbs.Count("node 1: caller left\n"), 1) << bbs.output();
  EXPECT_TRUE(c.WaitFor([&] { return c.closed; }, 5000, true));
}

TEST(Listener, OptionsSetTheSessionRecordAndTheLine) {
  DoorInstall install(kEmptyWords);
  const std::string consoleLog = install.tmp.path + "console*N.log";
  Standin bbs(install, {"--name", "Avatar Caller", "--charset", "cp437", "--line", "fd",
                        "--graphics", "avatar", "--time", "7", "--baud", "9600",
                        "--console-log", consoleLog});
  ASSERT_GT(bbs.port(), 0) << bbs.output();
  RawCaller c(bbs.port());
  ASSERT_GE(c.fd, 0);
  // Nothing is asked; the first menu key goes straight to the door.
  ASSERT_TRUE(c.WaitFor([&] { return c.raw.find("4. Stoppen") != std::string::npos; }, 20000, false))
      << c.raw;
  bixo::door::core::ExitInfoRecord rec;
  ASSERT_TRUE(tools::ReadNodeExitInfo(install.root, 1, rec));
  EXPECT_EQ(rec.UserName(), "Avatar Caller");
  EXPECT_EQ(rec.TimeLeft(), 7);
  EXPECT_EQ(rec.BaudRate(), 9600);
  EXPECT_EQ(rec.UserAttributes2() & 0x02, 0x02);
  c.Send("4");
  EXPECT_TRUE(c.WaitFor([&] { return c.closed; }, 15000, false));
  EXPECT_TRUE(bbs.WaitFor([&] { return bbs.Count("node 1: exit code 0") == 1; }, 10000)) << bbs.output();
  // A raw line: no telnet; AVATAR codes (^V); code page 437 bytes, not UTF-8 (the frame's ═).
  EXPECT_EQ(c.raw.find('\xFF'), std::string::npos);
  EXPECT_NE(c.raw.find('\x16'), std::string::npos);
  EXPECT_NE(c.raw.find('\xCD'), std::string::npos);
  EXPECT_EQ(c.raw.find(bixo::platform::Cp437ToUtf8(0xCD)), std::string::npos);
  // The sysop's console, logged raw: its status line showed the session's time and speed.
  std::ifstream log(install.tmp.path + "console1.log", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  VtermTerminal sysop;
  bool shown = false;
  for (size_t at = 0; at < bytes.size() && !shown; at += 256) {
    sysop.Feed(std::string_view(bytes).substr(at, 256));
    shown = sysop.RowContains(24, "Time: 7 mins") && sysop.RowContains(23, "9600");
  }
  EXPECT_TRUE(shown) << sysop.Text(0, 24);
}

// A web terminal's bridge: a raw line in UTF-8. A 255 from such a caller is no telnet command,
// so nothing is answered and the byte after it is part of the answer.
TEST(Listener, ARawLineAnswersNoTelnetAndTakesEveryByte) {
  DoorInstall install(kEmptyWords);
  Standin bbs(install, {"--line", "fd", "--charset", "utf8"});
  ASSERT_GT(bbs.port(), 0) << bbs.output();
  RawCaller c(bbs.port());
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.Contains("What is your name?"); }, 10000, false))
      << c.raw;
  c.Send("\xFF\xFD\x18\xFFWeb Caller\r");
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.Contains("4. Stoppen"); }, 20000, false))
      << c.screen.Text(0, 24);
  EXPECT_TRUE(bbs.WaitFor([&] { return bbs.Count("node 1: Web Caller connected") == 1; }, 5000))
      << bbs.output();
  EXPECT_EQ(c.raw.find('\xFF'), std::string::npos);
  EXPECT_NE(c.raw.find(bixo::platform::Cp437ToUtf8(0xCD)), std::string::npos);
  c.Send("4");
  EXPECT_TRUE(c.WaitFor([&] { return c.closed; }, 15000, false));
  EXPECT_TRUE(bbs.WaitFor([&] { return bbs.Count("node 1: exit code 0") == 1; }, 10000))
      << bbs.output();
}

// The caller quits with "4", or the stand-in itself is told to stop (SIGTERM): either way the
// door ends and the stand-in reports on it.
class HandedSocket : public ::testing::TestWithParam<bool> {};

TEST_P(HandedSocket, OneCallerServedAndReported) {
  const bool stopped = GetParam();
  DoorInstall install(kEmptyWords);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  std::string prog = BuildDir() + "/bbs_standin";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(sv[1], 3);  // dup2 leaves the copy open across exec
    dup2(out[1], 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    execl(prog.c_str(), prog.c_str(), "--socket", "3", "--quiet", "--name", "Handed Over",
          "--charset", "utf8", "--root", install.root.c_str(), "--door", install.program.c_str(),
          nullptr);
    _exit(127);
  }
  close(sv[1]);
  close(out[1]);
  RawCaller c;
  c.fd = sv[0];
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.Contains("4. Stoppen"); }, 20000, true))
      << c.screen.Text(0, 24);
  if (stopped) kill(pid, SIGTERM);
  else c.Send("4");
  EXPECT_TRUE(c.WaitFor([&] { return c.closed; }, 15000, true));
  int st = 0;
  ASSERT_TRUE(tools::WaitForExit(pid, 15000, &st)) << "the stand-in did not end";
  std::string report;
  char buf[4096];
  for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(got));
  close(out[0]);
  EXPECT_NE(report.find("node 1: Handed Over connected"), std::string::npos) << report;
  // The stand-in ends with the door's exit code.
  const std::string exitLine = "node 1: exit code " + std::to_string(tools::ExitCodeOf(st)) + "\n";
  EXPECT_NE(report.find(exitLine), std::string::npos) << report;
  EXPECT_NE(report.find("node 1: EXITINFO.BBS "), std::string::npos) << report;
  if (!stopped) {
    EXPECT_EQ(tools::ExitCodeOf(st), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Listener, HandedSocket, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Stopped" : "Quit"; });

TEST(Listener, FiftyCallersAtOnceEachFinishAGame) {
  constexpr int kCallers = 50;
  DoorInstall install(kEmptyWords);
  Standin bbs(install);
  ASSERT_GT(bbs.port(), 0) << bbs.output();

  std::vector<Caller> callers(kCallers);
  for (int i = 0; i < kCallers; ++i) {
    Caller& c = callers[size_t(i)];
    c.keys = i % 5;
    c.hangUp = i % 2 == 1;
    c.name = "Caller " + std::to_string(i + 1);
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(bbs.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  }
  auto send_ = [](Caller& c, const std::string& s) { send(c.fd, s.data(), s.size(), MSG_NOSIGNAL); };
  // Each caller: name, character set, start a game with its keys, wait for the game over, then
  // "4" (done when the line closes) or the top 10 and a hang-up.
  auto step = [&](Caller& c) {
    VtermTerminal& t = *c.screen;
    switch (c.stage) {
      case 0: if (t.Contains("What is your name?")) { send_(c, c.name + "\r\n"); ++c.stage; } break;
      case 1: if (t.Contains("[U]")) { send_(c, "u"); ++c.stage; } break;
      case 2:
        if (t.RowContains(20, "1. Start spel")) { send_(c, "1" + std::string(size_t(c.keys), 'x')); ++c.stage; }
        break;
      case 3: if (t.RowContains(9, kBlock)) ++c.stage; break;
      case 4:
        if (!t.RowContains(9, kBlock)) {
          // A caller who drops the line waits for the top 10 first: the game's score is saved
          // by then.
          send_(c, c.hangUp ? "2" : "4");
          c.stage = c.hangUp ? 5 : 6;
        }
        break;
      case 5:
        if (t.Contains("Naam ")) {
          close(c.fd);
          c.fd = -1;
          c.done = true;
          c.stage = 6;
        }
        break;
      default: break;
    }
  };
  const uint64_t until = NowMs() + 120000;
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<Caller*> who;
    for (auto& c : callers)
      if (!c.done) { fds.push_back({c.fd, POLLIN, 0}); who.push_back(&c); }
    if (fds.empty() || NowMs() >= until) break;
    if (poll(fds.data(), fds.size(), 50) > 0) {
      for (size_t k = 0; k < fds.size(); ++k) {
        if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Caller& c = *who[k];
        char buf[8192];
        ssize_t got = recv(c.fd, buf, sizeof buf, 0);
        if (got <= 0) {
          close(c.fd);
          c.fd = -1;
          c.done = true;
          continue;
        }
        c.screen->Feed(StripTelnet(c, buf, size_t(got)));
      }
    }
    for (auto& c : callers)
      if (!c.done) step(c);
    bbs.Pump(0);
  }
  for (auto& c : callers) {
    EXPECT_TRUE(c.done && c.stage == 6) << c.name << " stuck at stage " << c.stage << ":\n"
                                        << c.screen->Text(0, 24);
    if (c.fd >= 0) close(c.fd);
  }
  ASSERT_TRUE(bbs.WaitFor([&] { return bbs.Count(": exit code ") == kCallers; }, 30000))
      << bbs.output();
  EXPECT_EQ(bbs.Count(": exit code 0\n"), kCallers) << bbs.output();

  // The table holds the ten best scores, each under a caller who made it.
  std::vector<int> all;
  std::map<std::string, int> scoreOf;
  for (auto& c : callers) {
    all.push_back(10 * c.keys);
    scoreOf[c.name] = 10 * c.keys;
  }
  std::sort(all.rbegin(), all.rend());
  auto table = install.Scores();
  ASSERT_EQ(table.size(), 10u);
  std::set<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    const auto& e = table[size_t(i)];
    EXPECT_EQ(e.score, all[size_t(i)]) << "place " << i + 1;
    ASSERT_TRUE(scoreOf.count(e.name)) << "place " << i + 1 << ": " << e.name;
    EXPECT_EQ(scoreOf[e.name], e.score) << e.name;
    EXPECT_TRUE(seen.insert(e.name).second) << e.name << " twice";
  }

  // Every caller who dropped the line left one whole log line.
  const std::string log = install.Log();
  int lost = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "unended last line: " << log.substr(start);
    std::string line = log.substr(start, end - start);
    EXPECT_TRUE(WholeLogLine(line)) << "broken log line: " << line;
    if (line.find("Carrier lost.") != std::string::npos) ++lost;
    start = end + 1;
  }
  EXPECT_EQ(lost, kCallers / 2) << log;
}

}  // namespace
}  // namespace e2e

// ---- the launch conventions of today's BBSes: one word played, then "4" ----------------------

namespace e2e {
namespace {

constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\n";

// A letter of the word in the playfield (inside the frame, rows 6-17).
bool WordShown(const VtermTerminal& t) {
  for (int r = 5; r <= 16; ++r)
    for (int c = 1; c <= 78; ++c)
      if (t.At(c, r).ch == 'A' || t.At(c, r).ch == 'B') return true;
  return false;
}

// The caller plays one word ("ab": two letters and the ten-point bonus), the next word is
// empty and ends the game, and "4" ends the door. The score is 12.
void PlayOneWordAndQuit(RawCaller& c, const DoorInstall& install) {
  auto menu = [&] { return c.screen.RowContains(20, "4. Stoppen"); };
  ASSERT_TRUE(c.WaitFor(menu, 20000, true)) << c.screen.Text(0, 24);
  c.Send("1");
  ASSERT_TRUE(c.WaitFor([&] { return WordShown(c.screen); }, 15000, true)) << c.screen.Text(0, 24);
  std::ofstream(install.progDir + "raptoets.dat", std::ios::binary | std::ios::trunc) << "\r\n\r\n";
  c.Send("ab");
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.RowContains(21, "Score : 12"); }, 10000, true))
      << c.screen.Text(0, 24);
  ASSERT_TRUE(c.WaitFor([&] { return c.screen.RowContains(9, kBlock); }, 15000, true))
      << c.screen.Text(0, 24);
  ASSERT_TRUE(c.WaitFor([&] { return !c.screen.RowContains(9, kBlock) && menu(); }, 15000, true));
  c.Send("4");
  EXPECT_TRUE(c.WaitFor([&] { return c.closed; }, 15000, true)) << "the line stays open";
}

// The stand-in serving one caller on a socketpair with a drop-file style; its report.
std::string ServeWithDropFile(const DoorInstall& install, const char* style, const char* name) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return "";
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  std::string prog = BuildDir() + "/bbs_standin";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(sv[1], 3);
    dup2(out[1], 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    execl(prog.c_str(), prog.c_str(), "--socket", "3", "--quiet", "--name", name, "--charset",
          "utf8", "--dropfile", style, "--root", install.root.c_str(), "--door",
          install.program.c_str(), nullptr);
    _exit(127);
  }
  close(sv[1]);
  close(out[1]);
  RawCaller c;
  c.fd = sv[0];
  PlayOneWordAndQuit(c, install);
  int st = 0;
  EXPECT_TRUE(tools::WaitForExit(pid, 15000, &st)) << "the stand-in did not end";
  std::string report;
  char buf[4096];
  for (ssize_t got; (got = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(got));
  close(out[0]);
  return report;
}

struct DropStyle {
  const char* style;
  const char* file;
};

class DropFileLaunch : public ::testing::TestWithParam<DropStyle> {};

// DOOR32.SYS: the socket handed over as descriptor 3; DOOR.SYS: the door on stdio. The score
// goes into the table under the drop file's name, nothing is written back, exit code 0.
TEST_P(DropFileLaunch, OneWordPlayedScoredAndQuit) {
  DoorInstall install(kOnlyAb);
  std::string report = ServeWithDropFile(install, GetParam().style, "Drop Caller");
  EXPECT_NE(report.find("node 1: exit code 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find(std::string("node 1: ") + GetParam().file + " unchanged\n"),
            std::string::npos) << report;
  auto scores = install.Scores();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores[0].name, "Drop Caller");
  EXPECT_EQ(scores[0].score, 12);
  // The RemoteAccess files of the node are not the door's in such a session.
  bixo::door::core::ExitInfoRecord before = tools::MakeCallerExitInfo([] {
    tools::CallerSetup c;
    c.name = "Drop Caller";
    return c;
  }());
  bixo::door::core::ExitInfoRecord now;
  ASSERT_TRUE(tools::ReadNodeExitInfo(install.root, 1, now));
  EXPECT_EQ(now.TimeOfCreation(), before.TimeOfCreation()) << "EXITINFO.BBS was written";
  EXPECT_EQ(install.Log(), "") << "RA.LOG is not the door's log here";
}

INSTANTIATE_TEST_SUITE_P(Styles, DropFileLaunch,
                         ::testing::Values(DropStyle{"door32", "DOOR32.SYS"},
                                           DropStyle{"doorsys", "DOOR.SYS"}),
                         [](const auto& info) { return std::string(info.param.style); });

// Connect-back with the older 31-line DOOR.SYS: the BBS (the test) listens, the door connects
// to it and speaks telnet there; the drop file's path is the door's argument.
TEST(DropFileLaunch, ConnectBackWithTheOlderDoorSys) {
  DoorInstall install(kOnlyAb);
  int port = 0;
  int lfd = testenv::ListenLoopback(&port);
  ASSERT_GE(lfd, 0);

  tools::CallerSetup caller;
  caller.name = "Old Form";
  std::string text = tools::MakeDoorSys(caller);
  size_t cut = 0;
  for (int i = 0; i < 31; ++i) cut = text.find("\r\n", cut) + 2;
  const std::string node = install.tmp.path + "node7/";
  std::filesystem::create_directories(node);
  std::ofstream(node + "door.sys", std::ios::binary) << text.substr(0, cut);

  tools::ConsolePty pty;
  ASSERT_TRUE(tools::OpenConsolePty(pty));
  tools::DoorLaunch launch;
  launch.program = install.program;
  launch.dir = install.tmp.path;  // not the node's directory: the argument names the file
  launch.args = {node + "door.sys"};
  launch.unset = {"RA", "BIXOOPT", "bixoopt", "BIXO_CONSOLE", "BIXO_DROPFILE", "BIXO_COM1"};
  launch.env = {{"BIXO_COM1", "telnet-connect:127.0.0.1:" + std::to_string(port)},
                {"BIXO_CHARSET", "utf8"}};
  pid_t pid = tools::SpawnDoor(launch, pty);
  ASSERT_GT(pid, 0);
  // The console is read on the side, so the door never waits for room on it.
  std::atomic<bool> stop{false};
  std::thread console([&] {
    char buf[4096];
    while (!stop) {
      pollfd p{pty.master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(pty.master, buf, sizeof buf) <= 0) break;
    }
  });
  pollfd p{lfd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1) << "the door did not connect back";
  RawCaller c;
  c.fd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
  close(lfd);
  PlayOneWordAndQuit(c, install);
  int st = 0;
  EXPECT_TRUE(tools::WaitForExit(pid, 15000, &st));
  stop = true;
  console.join();
  tools::CloseConsolePty(pty);
  EXPECT_EQ(tools::ExitCodeOf(st), 0);
  auto scores = install.Scores();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores[0].name, "Old Form");
  EXPECT_EQ(scores[0].score, 12);
  std::ifstream f(node + "door.sys", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), text.substr(0, cut));
}

}  // namespace
}  // namespace e2e
