// The shipped launch examples, run as written: the inetd.conf line under a real inetutils-inetd
// and the systemd units under systemd-socket-activate (what the socket unit's Accept=yes and
// the service's StandardInput=socket do), each on a free local port with only the paths, the
// port and the user put in. The system's telnet client, started with nothing but the host and
// the port, plays a game: "1" without Enter starts it, keys are echoed by the door alone, the
// score goes into the table under the name in the shipped DOOR32.SYS, and the door ends with 0.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <bixo/platform/cp437.h>
#include "tests/support/read_file.h"
#include "tests/e2e/door_rig.h"
#include "tests/support/loopback.h"
#include "tests/support/pty_screen.h"
#include "tests/support/tree_paths.h"

namespace e2e {
namespace {

using testenv::ReadFile;

namespace fs = std::filesystem;
using testenv::SourceDir;

constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\nab\r\n";
// The paths the shipped examples use, replaced by the test's own.
constexpr const char* kShippedProgram = "/opt/raptoets/bin/raptoets";
constexpr const char* kShippedDropFile = "/etc/raptoets/DOOR32.SYS";

const std::string kHalf = bixo::platform::Cp437ToUtf8(0xDC), kFull = bixo::platform::Cp437ToUtf8(0xDB);
const std::string kBlock = kHalf + kFull + kFull + kFull + kFull + kFull + kHalf + " " + kHalf;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The lines of a file that are neither blank nor comments.
std::vector<std::string> Settings(const std::string& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}

// The value of KEY= in a unit file; "" when it has none.
std::string UnitValue(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines)
    if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
  return "";
}

int FreePort() {
  int port = 0;
  int fd = testenv::ListenLoopback(&port);
  if (fd >= 0) close(fd);
  return port;
}

// A launcher (inetd, systemd-socket-activate) run by the test: its standard error (where the
// door's would go too) read through a pipe.
struct Launcher {
  pid_t pid = -1;
  int err = -1;
  std::string text;

  bool Start(const std::vector<std::string>& argv) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(p[1], 2);
      int in = open("/dev/null", O_RDWR);
      dup2(in, 0);
      dup2(in, 1);
      for (const char* v : {"BIXO_LOG", "BIXO_COM1", "BIXO_DATA_DIR", "BIXO_DROPFILE", "RA",
                            "BIXO_CHARSET", "BIXO_TELNET_OFFER"})
        unsetenv(v);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(p[1]);
    err = p[0];
    return pid > 0;
  }
  void Pump(int ms) {
    pollfd p{err, POLLIN, 0};
    if (err < 0 || poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    ssize_t got = read(err, buf, sizeof buf);
    if (got > 0) text.append(buf, size_t(got));
    else { close(err); err = -1; }
  }
  bool WaitFor(const std::string& what, int ms) {
    const uint64_t until = NowMs() + uint64_t(ms);
    while (text.find(what) == std::string::npos) {
      if (NowMs() >= until || err < 0) return false;
      Pump(50);
    }
    return true;
  }
  ~Launcher() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int st;
      if (!tools::WaitForExit(pid, 5000, &st)) kill(pid, SIGKILL), waitpid(pid, &st, 0);
    }
    if (err >= 0) close(err);
  }
};

// One installed door and the shipped drop file, for either launcher.
class LaunchExample : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(SourceDir() + "/doc/launch/DOOR32.SYS", dropFile);
    port = FreePort();
    ASSERT_GT(port, 0);
  }
  // A shipped word with the test's own paths.
  std::string Own(const std::string& word) const {
    if (word == kShippedProgram) return install.program;
    if (word == kShippedDropFile) return dropFile;
    return word;
  }
  // The system's telnet client with nothing but host and port plays one game and quits.
  void PlayThroughTelnet(Launcher& launcher);

  DoorInstall install{kOnlyAb};
  std::string dropFile = install.tmp.path + "DOOR32.SYS";
  int port = 0;
};

// Whether a letter of the word is in the playfield (inside the frame, rows 6-17).
bool WordShown(const VtermTerminal& t) {
  for (int r = 5; r <= 16; ++r)
    for (int c = 1; c <= 78; ++c)
      if (t.At(c, r).ch == 'A' || t.At(c, r).ch == 'B') return true;
  return false;
}

void LaunchExample::PlayThroughTelnet(Launcher& launcher) {
  ASSERT_EQ(access("/usr/bin/telnet", X_OK), 0) << "no /usr/bin/telnet";
  tools::DoorLaunch client;
  client.program = "/usr/bin/telnet";
  client.args = {"127.0.0.1", std::to_string(port)};
  client.env = {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}};
  testsupport::PtyScreen telnet;
  ASSERT_TRUE(telnet.Start(client));
  const VtermTerminal& screen = telnet.screen;
  bool doubled = false;
  telnet.also = [&] {
    doubled = doubled || screen.Contains("11. Start spel");
    launcher.Pump(0);
  };
  auto waitFor = [&](const std::function<bool()>& cond, int ms) { return telnet.WaitFor(cond, ms); };
  auto type = [&](std::string_view keys) { telnet.Type(keys); };
  const tools::ConsolePty& pty = telnet.pty;
  auto menu = [&] { return screen.RowContains(20, "1. Start spel"); };
  auto banner = [&] { return screen.RowContains(9, kBlock); };

  ASSERT_TRUE(waitFor(menu, 20000)) << screen.Text(0, 24) << "\nlauncher:\n" << launcher.text;
  // Character mode: the client's terminal neither collects a line nor echoes.
  termios t{};
  ASSERT_EQ(tcgetattr(pty.master, &t), 0);
  EXPECT_FALSE(t.c_lflag & ICANON) << "the client waits for Enter";
  EXPECT_FALSE(t.c_lflag & ECHO) << "the client echoes the keys itself";

  type("1");  // no Enter
  ASSERT_TRUE(waitFor([&] { return WordShown(screen); }, 20000))
      << "no game after a single 1:\n" << screen.Text(0, 24);
  // The word on screen is read; every later one is empty and ends the game at once, rather
  // than crawl to the margin.
  const std::string list = install.progDir + "raptoets.dat";
  std::ofstream(list + ".new", std::ios::binary) << "\r\n\r\n";
  ASSERT_EQ(std::rename((list + ".new").c_str(), list.c_str()), 0);
  type("ab");
  ASSERT_TRUE(waitFor(banner, 60000)) << screen.Text(0, 24);
  ASSERT_TRUE(waitFor([&] { return !banner() && menu(); }, 20000)) << screen.Text(0, 24);
  EXPECT_FALSE(doubled) << "a key shown twice";
  type("4");
  EXPECT_TRUE(waitFor([&] { return telnet.ended; }, 15000)) << "telnet still connected:\n"
                                                           << screen.Text(0, 24);
  auto scores = install.Scores();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores[0].name, "Telnet Gast");
  EXPECT_GT(scores[0].score, 0);
}

TEST_F(LaunchExample, InetdConfLineUnderInetutilsInetd) {
  const char* inetd = "/usr/sbin/inetutils-inetd";
  ASSERT_EQ(access(inetd, X_OK), 0) << "no " << inetd << " (tools/install-deps --tests)";
  std::vector<std::string> lines = Settings(SourceDir() + "/doc/launch/inetd.conf");
  ASSERT_EQ(lines.size(), 1u);
  std::vector<std::string> w = Words(lines[0]);
  ASSERT_GE(w.size(), 7u);
  EXPECT_EQ(w[1] + " " + w[2] + " " + w[3], "stream tcp nowait");
  // The port on loopback, and the test's own user instead of bbs.
  w[0] = "127.0.0.1:" + std::to_string(port);
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  w[4] = me->pw_name;
  std::string conf;
  for (const std::string& word : w) conf += Own(word) + " ";
  const std::string confPath = install.tmp.path + "inetd.conf";
  std::ofstream(confPath) << conf << "\n";

  Launcher l;
  ASSERT_TRUE(l.Start({inetd, "-d", "--pidfile=" + install.tmp.path + "inetd.pid", confPath}));
  ASSERT_TRUE(l.WaitFor("registered", 10000)) << l.text;
  PlayThroughTelnet(l);
  EXPECT_TRUE(l.WaitFor("reaped, status 0", 10000)) << "the door's exit:\n" << l.text;
}

TEST_F(LaunchExample, SystemdUnitsUnderSocketActivation) {
  const char* activate = "/usr/bin/systemd-socket-activate";
  ASSERT_EQ(access(activate, X_OK), 0) << "no " << activate << " (tools/install-deps --tests)";
  std::vector<std::string> socket = Settings(SourceDir() + "/doc/launch/raptoets-telnet.socket");
  std::vector<std::string> service =
      Settings(SourceDir() + "/doc/launch/raptoets-telnet@.service");
  // What the emulation stands for: a connection per instance, on standard input and output.
  EXPECT_EQ(UnitValue(socket, "Accept"), "yes");
  EXPECT_FALSE(UnitValue(socket, "ListenStream").empty());
  EXPECT_EQ(UnitValue(service, "StandardInput"), "socket");
  EXPECT_EQ(UnitValue(service, "StandardOutput"), "socket");

  std::vector<std::string> argv = {activate, "--listen=127.0.0.1:" + std::to_string(port),
                                   "--accept", "--inetd"};
  for (const std::string& l : service)
    if (l.rfind("Environment=", 0) == 0) argv.push_back("--setenv=" + l.substr(12));
  std::vector<std::string> exec = Words(UnitValue(service, "ExecStart"));
  ASSERT_FALSE(exec.empty());
  for (const std::string& word : exec) argv.push_back(Own(word));

  Launcher l;
  ASSERT_TRUE(l.Start(argv));
  ASSERT_TRUE(l.WaitFor("Listening on", 10000)) << l.text;
  PlayThroughTelnet(l);
}

}  // namespace
}  // namespace e2e
