// The real door on a telnet line (BIXO_COM1=telnet:N, a socket pair) against a caller who
// floods it with option requests, reading its answers or not, and one who opens a
// subnegotiation and never closes it. The door's resident memory is read from /proc while it
// runs; every wait is bounded and polls.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/e2e/door_rig.h"
#include "tools/lib/standin_nodes.h"
#include "tools/lib/standin_process.h"

namespace e2e {
namespace {

constexpr uint8_t kIac = 255, kDo = 253, kSb = 250;

// The door on a telnet line whose far end the test holds; its console is read and thrown away.
class TelnetDoor {
 public:
  // sendBuffer > 0: the door's send buffer on the line, so a caller who reads nothing fills it
  // with the first screen.
  TelnetDoor(const DoorInstall& install, int sendBuffer) : install_(install) {
    caller_.name = "Flood Caller";
    tools::LayOutNode(install.root, caller_);
    bixo::door::core::ExitInfoRecord rec;
    if (tools::ReadNodeExitInfo(install.root, caller_.node, rec)) {
      rec.SetTimeOfCreation(kUnwrittenTime);
      std::ofstream(tools::NodeDir(install.root, caller_.node) + "EXITINFO.BBS", std::ios::binary)
          .write(reinterpret_cast<const char*>(rec.bytes.data()), std::streamsize(rec.bytes.size()));
    }
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
    if (sendBuffer > 0) setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    if (!tools::OpenConsolePty(pty_)) return;
    line_ = sv[0];
    fcntl(line_, F_SETFL, O_NONBLOCK);
    tools::DoorLaunch launch;
    launch.program = install.program;
    launch.dir = tools::NodeDir(install.root, caller_.node);
    launch.lineFd = sv[1];
    launch.unset = {"BIXOOPT", "bixoopt", "BIXO_CONSOLE", "BIXO_COM2", "RAPTOETS_LANG",
                    "BIXO_TELNET_OFFER"};
    launch.env = {{"RA", tools::SystemDir(install.root)},
                  {"BIXO_COM1", "telnet:" + std::to_string(sv[1])},
                  {"BIXO_CHARSET", "utf8"},
                  {"TERM", "xterm-256color"}};
    pid_ = tools::SpawnDoor(launch, pty_);
    close(sv[1]);
  }
  ~TelnetDoor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (line_ >= 0) close(line_);
    tools::CloseConsolePty(pty_);
  }

  bool started() const { return pid_ > 0; }
  bool exited() const { return exited_; }
  int exitCode() const { return exitCode_; }

  // One round: sends what the line takes of bytes, reads the console (and the line, when the
  // caller reads), waits at most ms for either; notes the door's end and its memory.
  void Round(const std::string& bytes, bool reads, int ms) {
    if (!bytes.empty() && line_ >= 0) {
      ssize_t r = send(line_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (r > 0) sent += size_t(r);
    }
    pollfd fds[2] = {{reads ? line_ : -1, POLLIN, 0}, {pty_.master, POLLIN, 0}};
    poll(fds, 2, ms);
    char buf[65536];
    if (fds[0].revents & POLLIN) {
      ssize_t got = recv(line_, buf, sizeof buf, MSG_DONTWAIT);
      if (got > 0) received.append(buf, size_t(got));
    }
    if (fds[1].revents & POLLIN) {
      ssize_t got = read(pty_.master, buf, sizeof buf);
      if (got > 0) console.append(buf, size_t(got));
    }
    if (!exited_) {
      mostKb = std::max(mostKb, ResidentKb("VmHWM:"));
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        exited_ = true;
        exitCode_ = tools::ExitCodeOf(st);
      }
    }
  }
  // Rounds until cond holds or timeoutMs passed.
  template <typename Cond>
  bool RoundsUntil(const std::string& bytes, bool reads, int timeoutMs, Cond cond) {
    const uint64_t until = NowMs() + uint64_t(timeoutMs);
    while (!cond()) {
      if (NowMs() >= until) return false;
      Round(bytes, reads, 10);
    }
    return true;
  }

  // A figure of the door's /proc status in kB (0 when it is gone).
  long ResidentKb(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string word;
    while (in >> word)
      if (word == field) {
        long kb = 0;
        in >> kb;
        return kb;
      }
    return 0;
  }

  bixo::door::core::ExitInfoRecord ExitInfoNow() const {
    bixo::door::core::ExitInfoRecord r;
    tools::ReadNodeExitInfo(install_.root, caller_.node, r);
    return r;
  }

  size_t sent = 0;
  long mostKb = 0;  // the door's peak resident memory seen so far
  std::string received, console;

 private:
  const DoorInstall& install_;
  tools::CallerSetup caller_;
  tools::ConsolePty pty_;
  int line_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

constexpr const char* kWords = "ab\r\nab\r\nab\r\nab\r\nab\r\n";

// Room the door may take beyond what it had at the menu: a few megabytes (more under the
// sanitizers, whose allocator keeps freed blocks for a while), where the flood grew it by
// hundreds.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthKb = 48 * 1024;
#else
constexpr long kGrowthKb = 4 * 1024;
#endif

std::string Requests(size_t n) {
  std::string s;
  for (size_t i = 0; i + 3 <= n; i += 3) s += {char(kIac), char(kDo), char(99)};
  return s;
}

bool MenuOn(const std::string& console) { return console.find("Stoppen") != std::string::npos; }

// Reads nothing and floods: the door hangs up as on a dead line, the session ends the normal
// way. Reads and floods: the door plays on, a key behind the flood works.
class TelnetFloodCase : public ::testing::TestWithParam<bool> {};

TEST_P(TelnetFloodCase, MemoryStaysBoundedAndTheDoorEndsOrPlaysOn) {
  const bool reads = GetParam();
  DoorInstall install(kWords);
  TelnetDoor door(install, reads ? 0 : 1);
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.RoundsUntil("", reads, 20000, [&] { return MenuOn(door.console); }))
      << door.console;
  const long atMenuKb = door.mostKb;
  const std::string flood = Requests(3 * 4096);
  // Five seconds of flood at the most (the door that reads takes hundreds of megabytes of it);
  // the door that reads nothing ends long before.
  door.RoundsUntil(flood, reads, 5000, [&] { return door.exited(); });
  RecordProperty("RequestBytesSent", int(door.sent));
  RecordProperty("PeakKb", int(door.mostKb));
  EXPECT_LT(door.mostKb - atMenuKb, kGrowthKb) << door.sent << " bytes of requests sent";
  if (!reads) {
    ASSERT_TRUE(door.exited()) << "still running after " << door.sent << " bytes of requests";
    EXPECT_EQ(door.exitCode(), 0);
    EXPECT_NE(door.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
    EXPECT_NE(install.Log().find("Carrier lost."), std::string::npos) << install.Log();
    return;
  }
  ASSERT_FALSE(door.exited());
  EXPECT_GT(door.sent, 1u << 20);
  EXPECT_NE(door.received.find("\xff\xfc\x63"), std::string::npos) << "no WONT 99 came back";
  ASSERT_TRUE(door.RoundsUntil("4", reads, 20000, [&] { return door.exited(); }))
      << "the menu's 4 behind the flood was not taken";
  EXPECT_EQ(door.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Callers, TelnetFloodCase, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Reads" : "ReadsNothing"; });

// A subnegotiation that never ends swallows only its first few kilobytes: the menu's 4 after
// twenty kilobytes of it still quits the door.
TEST(TelnetSubnegotiation, AnEndlessOneDoesNotSwallowTheKeysAfterIt) {
  DoorInstall install(kWords);
  TelnetDoor door(install, 0);
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.RoundsUntil("", true, 20000, [&] { return MenuOn(door.console); }));
  const std::string opened = std::string{char(kIac), char(kSb), char(24)};
  // Not a menu key, so what passes the bound as keys is dropped by the menu.
  std::string endless = opened + std::string(20000, '~') + "4";
  size_t at = 0;
  const bool ended = door.RoundsUntil("", true, 20000, [&] {
    if (at < endless.size()) {
      const size_t before = door.sent;
      door.Round(endless.substr(at, 4096), true, 0);
      at += door.sent - before;
    }
    return door.exited();
  });
  ASSERT_TRUE(ended) << "the 4 after the subnegotiation was swallowed";
  EXPECT_EQ(door.exitCode(), 0);
  EXPECT_NE(door.ExitInfoNow().TimeOfCreation(), kUnwrittenTime);
}

}  // namespace
}  // namespace e2e
