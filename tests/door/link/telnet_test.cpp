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

namespace bixo::door::link {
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
      {"long subnegotiation", B({kIac, kSb, 39}) + std::string(2000, 'v') + B({kIac, kSe}) + "k",
       "k"},
      // One that never ends is taken as ended at the bound: what follows is the caller's again.
      {"endless subnegotiation", B({kIac, kSb}) + std::string(kMaxSubnegotiation, 'v') + "key",
       "key"},
      {"endless, IAC IAC counted", B({kIac, kSb}) + std::string(2 * kMaxSubnegotiation, char(kIac)) + "k",
       "k"},
      {"bound counts afresh", B({kIac, kSb}) + std::string(3000, 'v') + B({kIac, kSe}) +
       B({kIac, kSb}) + std::string(3000, 'v') + B({kIac, kSe}) + "k", "k"},
  };
  for (const Case& c : cases) {
    TelnetState s;
    Filtered f = Filter(s, c.in);
    EXPECT_EQ(f.data, c.data) << c.name;
  }
}

// What the door sends first on a telnet line.
std::string Offer() {
  return B({kIac, kWill, kOptEcho, kIac, kWill, kOptSga, kIac, kDo, kOptSga, kIac, kWill,
            kOptBinary, kIac, kDo, kOptBinary});
}

// The caller's agreement to all of it.
std::string Agreement() {
  return B({kIac, kDo, kOptEcho, kIac, kDo, kOptSga, kIac, kWill, kOptSga, kIac, kDo, kOptBinary,
            kIac, kWill, kOptBinary});
}

TEST(TelnetFilter, AnswersByTheQMethod) {
  struct Case { const char* name; bool offered; std::string in, replies; };
  const Case cases[] = {
      {"we echo", false, B({kIac, kDo, kOptEcho}), B({kIac, kWill, kOptEcho})},
      {"asked twice, answered once", false, B({kIac, kDo, kOptSga, kIac, kDo, kOptSga}),
       B({kIac, kWill, kOptSga})},
      {"binary both ways", false, B({kIac, kDo, kOptBinary, kIac, kWill, kOptBinary}),
       B({kIac, kWill, kOptBinary, kIac, kDo, kOptBinary})},
      {"caller's SGA agreed", false, B({kIac, kWill, kOptSga}), B({kIac, kDo, kOptSga})},
      // Not yet sent, the one refusal answers the repeat as well.
      {"a refusal still queued answers a repeat", false,
       B({kIac, kWill, kOptEcho, kIac, kWill, kOptEcho, kIac, kDo, 99, kIac, kDo, 99}),
       B({kIac, kDont, kOptEcho, kIac, kWont, 99})},
      {"window size and terminal type refused", false,
       B({kIac, kWill, 31, kIac, kWill, 24, kIac, kDo, 24}),
       B({kIac, kDont, 31, kIac, kDont, 24, kIac, kWont, 24})},
      {"off again, confirmed once", false,
       B({kIac, kDo, kOptEcho, kIac, kDont, kOptEcho, kIac, kDont, kOptEcho}),
       B({kIac, kWill, kOptEcho, kIac, kWont, kOptEcho})},
      {"first word about a side is answered once", false,
       B({kIac, kDont, kOptEcho, kIac, kWont, 24, kIac, kDont, kOptEcho, kIac, kWont, 24}),
       B({kIac, kWont, kOptEcho, kIac, kDont, 24})},
      {"our offer agreed: not a word more", true, Agreement(), ""},
      {"agreement repeated: ignored", true, Agreement() + Agreement(), ""},
      {"our offer refused: not a word more", true,
       B({kIac, kDont, kOptEcho, kIac, kDont, kOptSga, kIac, kWont, kOptSga, kIac, kDont,
          kOptBinary, kIac, kWont, kOptBinary}),
       ""},
      // The caller asked at the same moment as we offered: both requests meet on the way.
      {"requests that cross ours", true, B({kIac, kDo, kOptEcho, kIac, kWill, kOptSga}), ""},
      {"agreed, then off: confirmed", true,
       Agreement() + B({kIac, kDont, kOptEcho, kIac, kWont, kOptSga}),
       B({kIac, kWont, kOptEcho, kIac, kDont, kOptSga})},
      {"the caller's echo refused after the offer", true, B({kIac, kWill, kOptEcho}),
       B({kIac, kDont, kOptEcho})},
  };
  for (const Case& c : cases) {
    TelnetState s;
    std::string offer;
    if (c.offered) TelnetOffer(s, offer);
    EXPECT_EQ(offer, c.offered ? Offer() : "") << c.name;
    EXPECT_EQ(Filter(s, c.in).replies, c.replies) << c.name;
  }

  TelnetState s;
  std::string offer;
  TelnetOffer(s, offer);
  EXPECT_FALSE(TelnetLocalOn(s, kOptEcho)) << "asked is not agreed";
  Filter(s, Agreement());
  for (uint8_t opt : {kOptEcho, kOptSga, kOptBinary}) EXPECT_TRUE(TelnetLocalOn(s, opt));
  for (uint8_t opt : {kOptSga, kOptBinary}) EXPECT_TRUE(TelnetRemoteOn(s, opt));
  EXPECT_FALSE(TelnetRemoteOn(s, kOptEcho));
  std::string again;
  TelnetOffer(s, again);
  EXPECT_EQ(again, "") << "what is on is not offered again";
}

TEST(TelnetFilter, ARefusalIsRepeatedOnceTheFirstHasGone) {
  TelnetState s;
  const std::string ask = B({kIac, kDo, 99, kIac, kWill, 31});
  const std::string refused = B({kIac, kWont, 99, kIac, kDont, 31});
  EXPECT_EQ(Filter(s, ask + ask).replies, refused);
  EXPECT_EQ(Filter(s, ask).replies, "") << "the first refusals still wait";
  TelnetRepliesGone(s);
  EXPECT_EQ(Filter(s, ask).replies, refused);
}

TEST(TelnetFilter, TwoDoorsNeverLoop) {
  // Two filters wired back to back, each offering at the start and one asking for more: the
  // answers die out, and what both agree to is on at both ends.
  TelnetState a, b;
  std::string toB, toA;
  TelnetOffer(a, toB);
  TelnetOffer(b, toA);
  toB += B({kIac, kDo, 24, kIac, kWill, kOptEcho});
  int rounds = 0;
  while ((!toA.empty() || !toB.empty()) && rounds < 20) {
    std::string nextA = Filter(b, toB).replies;
    std::string nextB = Filter(a, toA).replies;
    toA = nextA;
    toB = nextB;
    ++rounds;
  }
  EXPECT_LT(rounds, 4);
  for (TelnetState* s : {&a, &b}) {
    EXPECT_TRUE(TelnetLocalOn(*s, kOptSga) && TelnetRemoteOn(*s, kOptSga));
    EXPECT_TRUE(TelnetLocalOn(*s, kOptBinary) && TelnetRemoteOn(*s, kOptBinary));
    EXPECT_FALSE(TelnetLocalOn(*s, kOptEcho) || TelnetRemoteOn(*s, kOptEcho));
  }
}

using TelnetLine = LinkTest;

TEST_F(TelnetLine, OpensWithTheOfferUnlessTheSettingSaysNo) {
  struct Case { const char* name; bool telnet; const char* setting; std::string first; };
  const Case cases[] = {
      {"telnet line", true, nullptr, Offer()},
      {"offer asked for", true, "yes", Offer()},
      {"offer off", true, "no", ""},
      {"offer off, other spelling", true, "OFF", ""},
      {"offer off as a number", true, "0", ""},
      {"raw line", false, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLink();
    if (c.setting) setenv("BIXO_TELNET_OFFER", c.setting, 1);
    else unsetenv("BIXO_TELNET_OFFER");
    Line& l = Keep(SocketPairLine(c.telnet));
    OpenDoorLine(l.setting);
    RemoteSend("x");
    FlushTransmit();
    EXPECT_EQ(ReadBytes(l.caller, c.first.size() + 1), c.first + "x");
  }
}

TEST_F(TelnetLine, AnAgreedOfferIsNotAnsweredAgain) {
  Line& l = Keep(SocketPairLine(true));
  OpenDoorLine(l.setting);
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, Offer().size()), Offer());
  WriteBytes(l.caller, Agreement() + "k" + Agreement() + "m");
  EXPECT_EQ(DoorReceive(2), "km");
  bixo::platform::RunFlushHooks();
  EXPECT_EQ(ReadAvailable(l.caller), "");
  EXPECT_TRUE(TelnetLocalOn(line.telnetState, kOptEcho));
  EXPECT_TRUE(TelnetRemoteOn(line.telnetState, kOptSga));
}

TEST_F(TelnetLine, EscapesBothWaysAndStripsNegotiation) {
  setenv("BIXO_TELNET_OFFER", "no", 1);  // on the line only the bytes of this test
  Line& l = Keep(SocketPairLine(true));
  OpenDoorLine(l.setting);
  std::string all = AllBytes();
  RemoteSend(all);
  FlushTransmit();
  std::string expect = all.substr(0, 255) + B({kIac, kIac});
  EXPECT_EQ(ReadBytes(l.caller, 257), expect);

  std::string in;
  for (int c = 0; c < 256; ++c) {
    if (c == 13) continue;  // CR is tried on its own below
    in.push_back(char(c));
    if (c == kIac) in.push_back(char(c));
    if (c == 'A') in += B({kIac, kDo, kOptEcho, kIac, kSb, 24, 1, kIac, kSe});
  }
  in += B({13, 0, 'x', 13, 10});
  WriteBytes(l.caller, in);
  std::string want;
  for (int c = 0; c < 256; ++c)
    if (c != 13) want.push_back(char(c));
  want += B({13, 'x', 13});
  EXPECT_EQ(DoorReceive(want.size()), want);
  bixo::platform::RunFlushHooks();  // answers go out with the next wait
  EXPECT_EQ(ReadBytes(l.caller, 3), B({kIac, kWill, kOptEcho}));
}

TEST_F(TelnetLine, ConnectLineSpeaksTelnetToo) {
  Line& l = Keep(TcpConnectLine(true));
  OpenDoorLine(l.setting);
  AcceptCaller(l);
  RemoteSend("\xFF");
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, Offer().size() + 2), Offer() + B({kIac, kIac}));
  WriteBytes(l.caller, B({kIac, kWill, 24, kIac, kIac, 13, 0}));
  EXPECT_EQ(DoorReceive(2), B({0xFF, 13}));
  bixo::platform::RunFlushHooks();
  EXPECT_EQ(ReadBytes(l.caller, 3), B({kIac, kDont, 24}));
}

// The system's telnet client, started with nothing but the host and the port, in a
// pseudo-terminal of ours; the test holds the listening socket and takes its connection.
class SystemTelnet : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "telnet is not installed";
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::string port = std::to_string(ntohs(a.sin_port));
    winsize ws{25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl("/usr/bin/telnet", "telnet", "127.0.0.1", port.c_str(), nullptr);
      _exit(127);
    }
    ASSERT_TRUE(Readable(listener, kGenerousMs)) << "telnet did not connect";
    sock = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    ASSERT_GE(sock, 0);
    Keep(Line{"telnet:" + std::to_string(sock), -1, sock, -1, "telnet client"});
    // The client's own lines up to the escape character come before any negotiation.
    std::string hello = ReadUntil(master, "Escape character is '^]'.");
    ASSERT_NE(hello.find("Escape character"), std::string::npos) << hello;
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    LinkTest::TearDown();
  }
  pid_t pid = -1;
  int master = -1;
  int sock = -1;
};

TEST_F(SystemTelnet, TheDoorsOfferPutsThePlainClientInCharacterMode) {
  OpenDoorLine("telnet:" + std::to_string(sock));
  ASSERT_GE(LineFd(), 0);
  FlushTransmit();
  // The client's answers reach the door and need no answer, never delivered as data.
  ASSERT_TRUE(PumpDoorUntil([] {
    RemoteCharReady();
    const TelnetState& t = line.telnetState;
    return TelnetLocalOn(t, kOptEcho) && TelnetLocalOn(t, kOptSga) && TelnetRemoteOn(t, kOptSga);
  })) << "the client did not agree to character mode";
  EXPECT_FALSE(RemoteCharReady());

  // One key, no Enter: it arrives at once, and the client shows only the door's echo of it.
  WriteBytes(master, "1");
  EXPECT_EQ(DoorReceive(1), "1") << "the key waits for Enter: the client is in line mode";
  RemoteSend("1 <echoed>");
  FlushTransmit();
  std::string shown = ReadUntil(master, "<echoed>");
  EXPECT_EQ(shown, "1 <echoed>") << "local echo by the client";

  // Binary both ways: bytes above 127 reach the door whole and the caller's screen as sent.
  RemoteSend("Welkom \xFF\xDB einde\r\n");
  FlushTransmit();
  std::string screen = ReadUntil(master, "einde");
  EXPECT_NE(screen.find("Welkom \xFF\xDB einde"), std::string::npos) << screen;
  WriteBytes(master, "ab\xFF" "c\xE9\r");
  EXPECT_EQ(DoorReceive(6), "ab\xFF" "c\xE9\r");
  EXPECT_FALSE(RemoteCharReady());

  // The caller quits: carrier goes.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
  EXPECT_TRUE(PumpDoorUntil([] { return !CarrierPresent(); }));
}

TEST_F(SystemTelnet, AClientTheBbsNegotiatedWithAnswersNothingOfTheDoorsOffer) {
  // The test is the BBS first: it makes the same offer and takes the client's answers.
  WriteBytes(sock, Offer());
  std::string answers;
  TelnetState bbs;
  std::string offered;
  TelnetOffer(bbs, offered);
  for (int reads = 0; reads < 20 && !(TelnetLocalOn(bbs, kOptEcho) && TelnetRemoteOn(bbs, kOptSga) &&
                                      TelnetLocalOn(bbs, kOptBinary) && TelnetRemoteOn(bbs, kOptBinary));
       ++reads) {
    ASSERT_TRUE(Readable(sock, kGenerousMs)) << "the client did not answer the BBS";
    std::string got = ReadAvailable(sock);
    Filter(bbs, got);
  }
  ASSERT_TRUE(TelnetLocalOn(bbs, kOptEcho) && TelnetRemoteOn(bbs, kOptBinary));

  // Now the door starts on the same connection and makes its offer.
  OpenDoorLine("telnet:" + std::to_string(sock));
  RemoteSend("<door>");
  FlushTransmit();
  ASSERT_NE(ReadUntil(master, "<door>").find("<door>"), std::string::npos);
  // The client has read the offer; what it sends next is the key alone.
  WriteBytes(master, "x");
  std::string next;
  ASSERT_TRUE(PumpDoorUntil([&] {
    if (!RemoteCharReady()) return false;
    next.push_back(char(RemoteReceive()));
    return true;
  }));
  EXPECT_EQ(next, "x");
  // Every offered side still waits for an answer: none came.
  EXPECT_FALSE(TelnetLocalOn(line.telnetState, kOptEcho) || TelnetRemoteOn(line.telnetState, kOptSga));
}

}  // namespace
}  // namespace bixo::door::link
