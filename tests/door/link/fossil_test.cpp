// The FOSSIL operations over real lines: what passes, what is gated, carrier, DTR, drain, purge.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include "door/link/line.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "tests/door/link/line_fixture.h"
#include "tests/support/test_env.h"
#include "platform/clock_internal.h"

namespace bixo::door::link {
namespace {

using namespace linktest;

struct Maker {
  const char* name;
  Line (*make)();
};

const Maker kRawLines[] = {
    {"socketpair", [] { return SocketPairLine(); }},
    {"tcp_fd", [] { return TcpLine(); }},
    {"tcp_connect", [] { return TcpConnectLine(); }},
    {"pty_fd", [] { return PtyFdLine(); }},
    {"pty_path", [] { return PtyPathLine(); }},
};

class RawLine : public LinkTest, public testing::WithParamInterface<Maker> {
 protected:
  Line& Open() {
    Line& l = Keep(GetParam().make());
    OpenDoorLine(l.setting);
    AcceptCaller(l);
    EXPECT_GE(LineFd(), 0) << l.kind;
    return l;
  }
};

TEST_P(RawLine, AllByteValuesPassBothWaysUnchanged) {
  Line& l = Open();
  std::string all = AllBytes();
  RemoteSend(all);
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, 256), all);
  WriteBytes(l.caller, all);
  EXPECT_EQ(DoorReceive(256), all);
  EXPECT_TRUE(CarrierPresent());
}

TEST_P(RawLine, CallerGoneIsSeenByTheFirstCarrierCheck) {
  Line& l = Open();
  ASSERT_TRUE(CarrierPresent());
  close(l.caller);
  l.caller = -1;
  // TCP's FIN reaches our socket asynchronously: wait until the kernel has it, then one check.
  if (line.inKind == FdKind::Socket) {
    pollfd p{LineFd(), POLLRDHUP, 0};
    ASSERT_EQ(poll(&p, 1, kGenerousMs), 1);
  }
  EXPECT_FALSE(CarrierPresent());
  EXPECT_EQ(FossilStatus() & kStatusCarrier, 0);
  RemoteSend("lost");  // dropped, and harmless
  FlushTransmit();
  EXPECT_TRUE(line.tx.empty());
}

TEST_P(RawLine, DroppingDtrHangsUpTheOtherSide) {
  Line& l = Open();
  RemoteSend("bye");
  SetDTR(false);
  EXPECT_FALSE(CarrierPresent());
  // The caller's end sees the line end: end of file on a socket, EIO or hang-up on a pty.
  std::string got;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    pollfd p{l.caller, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, kGenerousMs), 1);
    char buf[64];
    ssize_t r = read(l.caller, buf, sizeof buf);
    if (r > 0) got.append(buf, size_t(r));
    else ended = true;
  }
  EXPECT_TRUE(ended);
  RemoteSend("after");
  FlushTransmit();
  EXPECT_EQ(got.find("after"), std::string::npos);
}

TEST_P(RawLine, DrainReturnsOnceTheCallerHasEverything) {
  Line& l = Open();
  bixo::platform::UseRealClock();  // the reader is a real thread; the drain must really wait for it
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
  std::string got;
  std::thread reader([&] { got = ReadBytes(l.caller, big.size()); });
  RemoteSend(big);
  DrainOutput();
  if (line.outKind == FdKind::Socket) {
    int queued = -1;
    ioctl(LineFd(), TIOCOUTQ, &queued);
    EXPECT_EQ(queued, 0);
  }
  reader.join();
  EXPECT_EQ(got.size(), big.size());
  EXPECT_TRUE(got == big);
}

TEST_P(RawLine, KeyPollFindsInputAroundItsCarrierCheck) {
  Line& l = Open();
  // Input already there at the carrier check is found by the same poll's receive check.
  WriteBytes(l.caller, "a");
  ASSERT_TRUE(Readable(LineFd(), kGenerousMs));
  ASSERT_TRUE(CarrierPresent());
  EXPECT_TRUE(RemoteCharReady());
  EXPECT_EQ(RemoteReceive(), 'a');
  // Input that comes just after a check that found none is not hidden past the next look.
  ASSERT_TRUE(CarrierPresent());
  WriteBytes(l.caller, "b");
  ASSERT_TRUE(Readable(LineFd(), kGenerousMs));
  bool first = RemoteCharReady();
  EXPECT_TRUE(first || RemoteCharReady());
  EXPECT_EQ(RemoteReceive(), 'b');
  // Nor past a wait: the flush before it forgets what the check saw.
  ASSERT_TRUE(CarrierPresent());
  WriteBytes(l.caller, "c");
  ASSERT_TRUE(Readable(LineFd(), kGenerousMs));
  bixo::platform::RunFlushHooks();
  EXPECT_TRUE(RemoteCharReady());
  EXPECT_EQ(RemoteReceive(), 'c');
}

TEST_P(RawLine, PurgeDropsWhatIsQueued) {
  Line& l = Open();
  RemoteSend("dropped");
  PurgeOutput();
  RemoteSend("kept");
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, 4), "kept");
  EXPECT_EQ(ReadAvailable(l.caller), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, RawLine, testing::ValuesIn(kRawLines),
                         [](const auto& info) { return std::string(info.param.name); });

using Fossil = LinkTest;

TEST_F(Fossil, NoPortIsHarmless) {
  ASSERT_EQ(fossil.FossilPort, 255);
  setenv("BIXO_COM1", "fd:abc", 1);  // would fail if anything tried to open it
  int sends = 0;
  static int* counter = &sends;
  fossil.SendCharHook = [](uint8_t) { ++*counter; };
  FossilInit();
  RemoteSend("abc");
  RemoteSendChar('x');
  EXPECT_EQ(RemoteReceive(), 0);
  EXPECT_FALSE(RemoteCharReady());
  EXPECT_FALSE(CarrierPresent());
  EXPECT_EQ(FossilStatus(), 0);
  DrainOutput();
  PurgeOutput();
  SetDTR(false);
  SetDTR(true);
  FlushTransmit();
  FossilDeinit();
  EXPECT_EQ(LineFd(), -1);
  EXPECT_EQ(sends, 4);  // the hook still sees every character
}

TEST_F(Fossil, PortSetButLineNotOpenIsHarmless) {
  SetComPort(0);
  RemoteSend("abc");
  EXPECT_FALSE(RemoteCharReady());
  EXPECT_FALSE(CarrierPresent());
  EXPECT_EQ(FossilStatus(), 0);
  EXPECT_EQ(RemoteReceive(), 0);
  DrainOutput();
  PurgeOutput();
  SetDTR(false);
}

TEST_F(Fossil, UnusableLineEndsWithTheDriverMessage) {
  const char* bad[] = {"fd:9999", "fd:abc", "telnet:", "fd:-1", "connect:127.0.0.1:0",
                       "connect:nohost.invalid:23", "telnet-connect:127.0.0.1", "/dev/null",
                       "/nonexistent/ttyS0"};
  for (const char* setting : bad) {
    testenv::ResetDoor();
    setenv("BIXO_COM3", setting, 1);
    SetComPort(2);
    EXPECT_EQ(testenv::RunUntilHalt([] { FossilInit(); }), 0) << setting;
    EXPECT_EQ(LineFd(), -1) << setting;
  }
  // Before the output channel is installed the message is on the local screen.
  std::string screen = bixo::platform::ScreenText();
  if (screen.find_first_not_of(" \n") == std::string::npos) GTEST_SKIP() << "no local writer";
  EXPECT_NE(screen.find("Unable to initialize fossil driver!!"), std::string::npos);
}

TEST_F(Fossil, ComPortNamesItsVariableOrItsSerialDevice) {
  EXPECT_EQ(LineSettingFor(0), "/dev/ttyS0");
  EXPECT_EQ(LineSettingFor(3), "/dev/ttyS3");
  setenv("BIXO_COM4", "telnet:5", 1);
  EXPECT_EQ(LineSettingFor(3), "telnet:5");
  struct Case { const char* text; LineKind kind; bool telnet; int fd; const char* host; const char* port; };
  const Case cases[] = {
      {"fd:7", LineKind::Fd, false, 7, "", ""},
      {"TELNET:12", LineKind::Fd, true, 12, "", ""},
      {" stdio ", LineKind::Stdio, false, -1, "", ""},
      {"connect:bbs.example:2323", LineKind::Connect, false, -1, "bbs.example", "2323"},
      {"telnet-connect:[::1]:23", LineKind::Connect, true, -1, "::1", "23"},
      {"/dev/ttyUSB0", LineKind::Path, false, -1, "", ""},
      {"fd:", LineKind::Invalid, false, -1, "", ""},
      {"fd:1x", LineKind::Invalid, false, -1, "", ""},
      {"connect:host", LineKind::Invalid, false, -1, "", ""},
      {"connect:host:70000", LineKind::Invalid, false, -1, "", ""},
      {"", LineKind::Invalid, false, -1, "", ""},
  };
  for (const Case& c : cases) {
    LineSetting s = ParseLineSetting(c.text);
    EXPECT_EQ(s.kind, c.kind) << c.text;
    if (s.kind == LineKind::Invalid) continue;
    EXPECT_EQ(s.telnet, c.telnet) << c.text;
    if (c.fd >= 0) {
      EXPECT_EQ(s.fd, c.fd) << c.text;
    }
    EXPECT_EQ(s.host, c.host) << c.text;
    EXPECT_EQ(s.port, c.port) << c.text;
  }
}

TEST_F(Fossil, SendingIsGatedByMuteLocalModeAndHookOrder) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  static std::string hooked;
  hooked.clear();
  fossil.SendCharHook = [](uint8_t c) { hooked.push_back(char(c)); };
  core::Lib.RemoteMuted = true;
  RemoteSend("m");
  core::Lib.RemoteMuted = false;
  core::Lib.LocalMode = true;
  RemoteSend("l");
  core::Lib.LocalMode = false;
  RemoteSend("s");
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, 1), "s");
  EXPECT_EQ(ReadAvailable(l.caller), "");
  EXPECT_EQ(hooked, "ls");  // muted: not even the hook; local: the hook, then dropped
  close(l.caller);
  l.caller = -1;
  ASSERT_FALSE(CarrierPresent());
  RemoteSend("c");
  EXPECT_EQ(hooked, "lsc");  // the hook sees what is dropped for want of carrier
}

TEST_F(Fossil, ReceiveWaitsForACharacterButNotForADeadLine) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  std::thread caller([&] { WriteBytes(l.caller, "w"); });
  EXPECT_EQ(RemoteReceive(), 'w');
  caller.join();
  close(l.caller);
  l.caller = -1;
  EXPECT_EQ(RemoteReceive(), 0);
}

TEST_F(Fossil, MutedLineTakesNothing) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  WriteBytes(l.caller, "k");
  ASSERT_TRUE(Readable(LineFd(), kGenerousMs));
  core::Lib.RemoteMuted = true;
  EXPECT_FALSE(RemoteCharReady());
  EXPECT_EQ(RemoteReceive(), 0);
  core::Lib.RemoteMuted = false;
  EXPECT_EQ(DoorReceive(1), "k");
}

TEST_F(Fossil, OutputWaitsInTheBufferUntilAWaitOrTwentyMsOfBusyWork) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  RemoteSend("abc");
  EXPECT_EQ(ReadAvailable(l.caller), "") << "sent per character";
  EXPECT_EQ(FossilStatus() & kStatusTxEmpty, 0);
  bixo::platform::RunFlushHooks();  // what every wait does first
  EXPECT_EQ(ReadBytes(l.caller, 3), "abc");

  uint64_t before = bixo::platform::MonotonicMs();
  RemoteSend("de");
  bixo::platform::AdvanceFakeClock(1);
  ASSERT_GT(bixo::platform::MonotonicMs(), before + kFlushIntervalMs);
  RemoteSendChar('f');  // the oldest byte has now waited a tick of busy work
  EXPECT_EQ(ReadBytes(l.caller, 3), "def");
}

TEST_F(Fossil, FullBufferGoesOutWithoutAWait) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  std::string block(kTransmitCapacity, 'q');
  std::string got;
  std::thread reader([&] { got = ReadBytes(l.caller, block.size()); });
  RemoteSend(block);
  reader.join();
  EXPECT_EQ(got.size(), block.size());
}

TEST_F(Fossil, FullKernelQueueBlocksButNotPastALostCarrier) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  // The caller reads a little and then hangs up while the door is still sending.
  std::thread caller([&] {
    ReadBytes(l.caller, 100000);
    close(l.caller);
    l.caller = -1;
  });
  std::string big(4 << 20, 'z');
  RemoteSend(big);
  DrainOutput();
  caller.join();
  EXPECT_FALSE(CarrierPresent());
}

TEST_F(Fossil, DrainGivesUpAfterThirtySecondsOfAStuckCaller) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  RemoteSend(std::string(1000, 'w'));
  uint64_t before = bixo::platform::MonotonicMs();
  DrainOutput();  // the caller never reads; waits are fake-clock waits
  uint64_t waited = bixo::platform::MonotonicMs() - before;
  EXPECT_GE(waited, 30000u);
  EXPECT_LT(waited, 31000u);
  EXPECT_EQ(ReadBytes(l.caller, 1000).size(), 1000u);  // but everything reached the kernel
}

TEST_F(Fossil, ACallerWhoReadsNothingCostsOneStallNotOneForEveryBlock) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  line.stallLimitMs = 200;
  auto start = std::chrono::steady_clock::now();
  RemoteSend(std::string(2 << 20, 's'));  // far more than the kernel holds for the caller
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Some 200 blocks wait for room; a wait per block would take 40 s.
  EXPECT_LT(seconds, 10.0);
  EXPECT_TRUE(line.stalled);
  EXPECT_TRUE(CarrierPresent());
  // Once the caller reads again, output flows again.
  EXPECT_FALSE(ReadAvailable(l.caller).empty());
  RemoteSend("again");
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, 5), "again");
  EXPECT_FALSE(line.stalled);
}

TEST_F(Fossil, EndRequestEndsAWaitForAKey) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  Line& l = Keep(SocketPairLine());
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    bixo::platform::InstallEndOfProgram();
    OpenDoorLine(l.setting);
    ssize_t w = write(ready[1], "r", 1);
    (void)w;
    try {
      RemoteReceive();  // the caller types nothing
    } catch (const testenv::Halted& h) {
      _exit(h.code == 0 ? 42 : 43);
    }
    _exit(44);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(pid, SIGTERM);
  pollfd ended{ready[0], POLLIN, 0};  // the child's end of the pipe closes when it leaves
  bool left = poll(&ended, 1, kGenerousMs) == 1;
  close(ready[0]);
  if (!left) kill(pid, SIGKILL);
  int status = -1;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(left) << "the wait for a key did not end";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

TEST_F(Fossil, DrainWithoutCarrierReturnsAtOnce) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  RemoteSend("x");
  close(l.caller);
  l.caller = -1;
  uint64_t before = bixo::platform::MonotonicMs();
  DrainOutput();
  EXPECT_EQ(bixo::platform::MonotonicMs(), before);
}

TEST_F(Fossil, PurgeWithSendBreakTakesTwoWaits) {
  for (bool telnet : {false, true}) {
    testenv::ResetDoor();
    core::WritableModemConfig().SetFlag(core::modemconfig::SendBreakOnPurge, true);
    Line& l = Keep(SocketPairLine(telnet));
    OpenDoorLine(l.setting);
    RemoteSend("gone");
    uint64_t before = bixo::platform::MonotonicMs();
    PurgeOutput();
    uint64_t waited = bixo::platform::MonotonicMs() - before;
    EXPECT_EQ(waited, 500u);
    std::string expect = telnet ? std::string("\xFF\xF3", 2) : std::string();
    EXPECT_EQ(ReadAvailable(l.caller), expect) << "telnet " << telnet;
  }
  // A terminal line: the break is the line's own.
  testenv::ResetDoor();
  core::WritableModemConfig().SetFlag(core::modemconfig::SendBreakOnPurge, true);
  Line& p = Keep(PtyFdLine());
  OpenDoorLine(p.setting);
  RemoteSend("gone");
  PurgeOutput();
  FlushTransmit();
  EXPECT_EQ(ReadAvailable(p.caller), "");
}

TEST_F(Fossil, StatusWordReportsDataCarrierAndEmptyBuffer) {
  Line& l = Keep(SocketPairLine());
  OpenDoorLine(l.setting);
  uint16_t s = FossilStatus();
  EXPECT_EQ(s & (kStatusCarrier | kStatusTxEmpty | kStatusDataReady), kStatusCarrier | kStatusTxEmpty);
  WriteBytes(l.caller, "k");
  ASSERT_TRUE(Readable(LineFd(), kGenerousMs));
  EXPECT_NE(FossilStatus() & kStatusDataReady, 0);
  EXPECT_TRUE(RemoteCharReady());
  EXPECT_EQ(RemoteReceive(), 'k');
}

TEST_F(Fossil, ResetAfterPeerResetIsLostCarrier) {
  Line& l = Keep(TcpLine());
  OpenDoorLine(l.setting);
  linger lg{1, 0};  // close with RST
  setsockopt(l.caller, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  close(l.caller);
  l.caller = -1;
  pollfd p{LineFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kGenerousMs), 1);
  EXPECT_FALSE(CarrierPresent());
  RemoteSend(std::string(20000, 'r'));  // no SIGPIPE, no error
  DrainOutput();
}

TEST_F(Fossil, DeinitAroundAShellKeepsTheConnection) {
  Line& l = Keep(TcpConnectLine());
  OpenDoorLine(l.setting);
  AcceptCaller(l);
  RemoteSend("before");
  FossilDeinit();  // what is queued goes out first
  EXPECT_EQ(ReadBytes(l.caller, 6), "before");
  EXPECT_EQ(LineFd(), -1);
  FossilInit();  // the same connection again, no new one from the BBS
  ASSERT_GE(LineFd(), 0);
  RemoteSend("after");
  FlushTransmit();
  EXPECT_EQ(ReadBytes(l.caller, 5), "after");
  WriteBytes(l.caller, "k");
  EXPECT_EQ(DoorReceive(1), "k");
}

TEST_F(Fossil, LineUsesStdioFollowsTheSetting) {
  EXPECT_FALSE(LineUsesStdio());
  setenv("BIXO_COM2", "stdio", 1);
  EXPECT_TRUE(LineUsesStdio());  // no port yet: any COM
  SetComPort(0);
  EXPECT_FALSE(LineUsesStdio());
  SetComPort(1);
  EXPECT_TRUE(LineUsesStdio());
}

}  // namespace
}  // namespace bixo::door::link
