// The real door on a telnet line (BIXO_COM1=telnet:N, a socket pair) against a caller who
// floods it with option requests, reading its answers or not, and one who opens a
// subnegotiation and never closes it. The door's resident memory is read from /proc while it
// runs; every wait is bounded and polls.
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/telnet_door.h"

namespace e2e {
namespace {

constexpr uint8_t kIac = 255, kDo = 253, kSb = 250;

// A socket pair: the door's end with a send buffer of sendBuffer bytes (0: the system's), so
// that a caller who reads nothing fills it with the first screen.
struct Pair {
  int door = -1, caller = -1;
};
Pair SocketPair(int sendBuffer) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return {};
  if (sendBuffer > 0) setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  return {sv[1], sv[0]};
}

tools::CallerSetup FloodCaller() {
  tools::CallerSetup c;
  c.name = "Flood Caller";
  return c;
}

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
  const Pair line = SocketPair(reads ? 0 : 1);
  TelnetDoor door(install, FloodCaller(), line.door, line.caller);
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
    // The log says why the line went, once, before the guard finds the carrier gone.
    const std::string log = install.Log();
    const std::string cause =
        "The caller sent more than 4096 telnet option requests and read none of the answers: "
        "hung up as a dead line\r\n";
    const size_t told = log.find(cause);
    EXPECT_NE(told, std::string::npos) << log;
    EXPECT_EQ(log.find(cause, told + 1), std::string::npos) << "told twice: " << log;
    const size_t lost = log.find("Carrier lost.");
    EXPECT_NE(lost, std::string::npos) << log;
    EXPECT_LT(told, lost) << log;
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
  const Pair line = SocketPair(0);
  TelnetDoor door(install, FloodCaller(), line.door, line.caller);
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
