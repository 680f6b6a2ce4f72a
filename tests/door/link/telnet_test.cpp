// Telnet lines: the filter's cases, escaping both ways over a real socket, negotiation answers,
// and the system's telnet client talking to a door line over loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "door/link/fossil.h"
#include "door/link/line.h"
#include "door/link/telnet.h"
#include "platform/wait.h"
#include "tests/door/link/line_fixture.h"

namespace door::link {
namespace {

using namespace linktest;
using namespace telnet;

// Takes integers so that a NUL in the middle survives (a C string literal would end there) and
// values above 7Fh need no cast in the tables below.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(char(b));
  return s;
}

struct Filtered {
  std::string data, replies;
};

// Feeds the input one byte at a time, as the state in s may stop halfway through a command. A
// negative result means the byte was telnet's own and yields no data; answers are appended to
// replies.
Filtered Filter(TelnetState& s, const std::string& in) {
  Filtered f;
  for (char c : in) {
    int b = TelnetReceive(s, uint8_t(c), f.replies);
    if (b >= 0) f.data.push_back(char(b));
  }
  return f;
}

TEST(TelnetFilter, TakesTelnetOutOfTheCallersBytes) {
  struct Case { const char* name; std::string in, data; };
  // The less obvious rows: in CR CR LF the first CR is plain data and only the LF after the second
  // is dropped. A doubled IAC inside a subnegotiation doesn't end it, but IAC WILL SGA does, and
  // is taken as a whole command, so only the z is left.
  const Case cases[] = {
      {"plain text", "hello", "hello"},
      {"escaped FF", B({'a', kIac, kIac, 'b'}), B({'a', 0xFF, 'b'})},
      {"commands", B({'a', kIac, 241, kIac, 246, kIac, kBrk, 'b'}), "ab"},
      {"negotiation", B({kIac, kDo, kOptEcho, 'x', kIac, kWont, 31}), "x"},
      {"subnegotiation", B({'a', kIac, kSb, 24, 0, 'V', 'T', kIac, kIac, 1, kIac, kSe, 'b'}),
       "ab"},
      {"CR NUL", B({'a', 13, 0, 'b'}), B({'a', 13, 'b'})},
      {"CR LF", B({'a', 13, 10, 'b'}), B({'a', 13, 'b'})},
      {"CR CR LF", B({13, 13, 10}), B({13, 13})},
      {"lone LF and NUL", B({10, 0}), B({10, 0})},
      {"bytes F0-FE as data", B({240, 250, 251, 254}), B({240, 250, 251, 254})},
      {"unknown command", B({kIac, 'q', 'r'}), "r"},
      {"verb inside subnegotiation", B({kIac, kSb, 1, kIac, kWill, kOptSga, 'z'}), "z"},
  };
  for (const Case& c : cases) {
    // A fresh state for each row, or a half-read command or an option already agreed would change
    // the next row's result.
    TelnetState s;
    Filtered f = Filter(s, c.in);
    EXPECT_EQ(f.data, c.data) << c.name;
  }
}

TEST(TelnetFilter, AnswersOnlyChangesOfState) {
  struct Case { const char* name; std::string in, replies; };
  // DO and DONT speak about our side and are answered with WILL or WONT; WILL and WONT speak about
  // the caller's side and are answered with DO or DONT.
  const Case cases[] = {
      {"we echo", B({kIac, kDo, kOptEcho}), B({kIac, kWill, kOptEcho})},
      {"asked twice, answered once", B({kIac, kDo, kOptSga, kIac, kDo, kOptSga}),
       B({kIac, kWill, kOptSga})},
      {"binary both ways", B({kIac, kDo, kOptBinary, kIac, kWill, kOptBinary}),
       B({kIac, kWill, kOptBinary, kIac, kDo, kOptBinary})},
      {"caller's SGA agreed", B({kIac, kWill, kOptSga}), B({kIac, kDo, kOptSga})},
      {"caller's echo refused once", B({kIac, kWill, kOptEcho, kIac, kWill, kOptEcho}),
       B({kIac, kDont, kOptEcho})},
      {"other options refused once", B({kIac, kDo, 24, kIac, kDo, 24, kIac, kWill, 31}),
       B({kIac, kWont, 24, kIac, kDont, 31})},
      {"off again", B({kIac, kDo, kOptEcho, kIac, kDont, kOptEcho, kIac, kDont, kOptEcho}),
       B({kIac, kWill, kOptEcho, kIac, kWont, kOptEcho})},
      {"first word about a side is answered once",
       B({kIac, kDont, kOptEcho, kIac, kWont, 24, kIac, kDont, kOptEcho, kIac, kWont, 24}),
       B({kIac, kWont, kOptEcho, kIac, kDont, 24})},
      {"then refused requests stay answered", B({kIac, kWont, 24, kIac, kWill, 24}),
       B({kIac, kDont, 24})},
  };
  for (const Case& c : cases) {
    TelnetState s;
    EXPECT_EQ(Filter(s, c.in).replies, c.replies) << c.name;
  }
  // The two sides of one option are kept apart: DO ECHO turns on our echo and leaves the caller's
  // off.
  TelnetState s;
  Filter(s, B({kIac, kDo, kOptEcho, kIac, kWill, kOptBinary}));
  EXPECT_TRUE(TelnetLocalOn(s, kOptEcho));
  EXPECT_TRUE(TelnetRemoteOn(s, kOptBinary));
  EXPECT_FALSE(TelnetRemoteOn(s, kOptEcho));
}

TEST(TelnetFilter, TwoDoorsNeverLoop) {
  // Two filters wired back to back, one starting the talk: the answers die out.
  TelnetState a, b;
  std::string toB = B({kIac, kWill, kOptEcho, kIac, kDo, 24, kIac, kWill, kOptSga, kIac, kDo,
                       kOptBinary}),
              toA;
  int rounds = 0;
  // By the answers expected above this takes three rounds: b answers the four requests, a answers
  // those four once, and b has nothing left to say. The cap of 20 keeps an endless exchange from
  // hanging the test.
  while ((!toA.empty() || !toB.empty()) && rounds < 20) {
    std::string nextA = Filter(b, toB).replies;
    std::string nextB = Filter(a, toA).replies;
    toA = nextA;
    toB = nextB;
    ++rounds;
  }
  EXPECT_LT(rounds, 5);
}

using TelnetLine = LinkTest;

TEST_F(TelnetLine, EscapesBothWaysAndStripsNegotiation) {
  Line& l = Keep(SocketPairLine(true));
  OpenDoorLine(l.setting);
  std::string all = AllBytes();
  RemoteSend(all);
  FlushTransmit();
  // Bytes 00h to FEh go out as they are, CR included, and the final FFh is doubled: 255 + 2 = 257
  // bytes.
  std::string expect = all.substr(0, 255) + B({kIac, kIac});
  EXPECT_EQ(ReadBytes(l.caller, 257), expect);

  std::string in;
  for (int c = 0; c < 256; ++c) {
    if (c == 13) continue;  // CR is tried on its own below
    in.push_back(char(c));
    if (c == kIac) in.push_back(char(c));
    // A negotiation and a subnegotiation in the middle of the data; neither may leave a byte in
    // what the door receives.
    if (c == 'A') in += B({kIac, kDo, kOptEcho, kIac, kSb, 24, 1, kIac, kSe});
  }
  in += B({13, 0, 'x', 13, 10});
  WriteBytes(l.caller, in);
  std::string want;
  for (int c = 0; c < 256; ++c)
    if (c != 13) want.push_back(char(c));
  // CR NUL and CR LF each come out as a bare CR, so 255 + 3 = 258 characters are expected.
  want += B({13, 'x', 13});
  EXPECT_EQ(DoorReceive(want.size()), want);
  platform::RunFlushHooks();  // answers go out with the next wait
  EXPECT_EQ(ReadBytes(l.caller, 3), B({kIac, kWill, kOptEcho}));
}

TEST_F(TelnetLine, ConnectLineSpeaksTelnetToo) {
  // A reference to the kept element, since AcceptCaller has to work on the same Line that the
  // fixture holds for closing.
  Line& l = Keep(TcpConnectLine(true));
  OpenDoorLine(l.setting);
  AcceptCaller(l);
  RemoteSend("\xFF");
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, 2), B({kIac, kIac}));
  // Seven bytes, two characters: the WILL is taken out, the doubled IAC gives one FFh and CR NUL
  // gives CR.
  WriteBytes(l.caller, B({kIac, kWill, kOptBinary, kIac, kIac, 13, 0}));
  EXPECT_EQ(DoorReceive(2), B({0xFF, 13}));
  platform::RunFlushHooks();
  EXPECT_EQ(ReadBytes(l.caller, 3), B({kIac, kDo, kOptBinary}));
}

// The system's telnet client in a pseudo-terminal of ours, connected to a door line.
class SystemTelnet : public LinkTest {
 protected:
  void TearDown() override {
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    LinkTest::TearDown();
  }
  pid_t pid = -1;
  int master = -1;
};

TEST_F(SystemTelnet, ClientTalksToADoorLine) {
  if (access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "telnet is not installed";
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof a;
  // The bind asked for port 0, so the system chose a free one; this reads back which.
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::string port = std::to_string(ntohs(a.sin_port));

  winsize ws{25, 80, 0, 0};
  pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // -8 asks for eight-bit data and -E turns off the escape character, so that what is typed goes
    // to the door.
    execl("/usr/bin/telnet", "telnet", "-8", "-E", "127.0.0.1", port.c_str(), nullptr);
    // Not exit: the forked copy must not run the test program's exit handlers or flush its
    // buffers.
    _exit(127);
  }
  // Waiting with a bound first keeps accept4 from blocking forever when the client never connects.
  ASSERT_TRUE(Readable(listener, kGenerousMs)) << "telnet did not connect";
  int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  ASSERT_GE(s, 0);
  Keep(Line{"telnet:" + std::to_string(s), -1, s, -1, "telnet client"});
  // As a telnet BBS does at connect: character mode for the caller.
  WriteBytes(s, B({kIac, kWill, kOptEcho, kIac, kWill, kOptSga}));
  OpenDoorLine("telnet:" + std::to_string(s));
  ASSERT_GE(LineFd(), 0);

  // The client's answers reach the door and are answered, never delivered as data.
  ASSERT_TRUE(PumpDoorUntil([] {
    // Called for its effect on pending input; the result doesn't matter here. The two WILLs were
    // written straight to the socket, past the filter, so its state turns on only through the
    // client's DOs.
    RemoteCharReady();
    return TelnetLocalOn(line.telnetState, kOptEcho) && TelnetLocalOn(line.telnetState, kOptSga);
  })) << "no DO ECHO / DO SGA from the client";
  EXPECT_FALSE(RemoteCharReady());

  RemoteSend("Welkom \xFF\xDB einde\r\n");
  FlushTransmit();
  std::string screen = ReadUntil(master, "einde");
  EXPECT_NE(screen.find("Welkom \xFF\xDB einde"), std::string::npos) << screen;

  // The literal is split because the c would otherwise be read as a further hex digit of the
  // escape.
  WriteBytes(master, "ab\xFF" "c\r");
  std::string typed = DoorReceive(5);
  EXPECT_EQ(typed, "ab\xFF" "c\r");
  // A NUL or LF that the client may send behind the CR must not turn up as a sixth character.
  EXPECT_FALSE(RemoteCharReady());

  // The caller quits: carrier goes.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // The child is reaped and its number may be used again, so TearDown must not signal it.
  pid = -1;
  EXPECT_TRUE(PumpDoorUntil([] { return !CarrierPresent(); }));
}

}  // namespace
}  // namespace door::link
