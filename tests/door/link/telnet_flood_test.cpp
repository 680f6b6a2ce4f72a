// A telnet caller who floods option requests, over a real socket pair: what the door queues for
// it stays small whether it reads or not, one who reads plays on, one who reads nothing is hung
// up as a dead line.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

#include "door/link/fossil.h"
#include "door/link/line.h"
#include "door/link/telnet.h"
#include "tests/door/link/line_fixture.h"

namespace bixo::door::link {
namespace {

using namespace linktest;
using namespace telnet;

// As many requests for option 99 as fit in n bytes.
std::string Requests(size_t n) {
  std::string s;
  for (size_t i = 0; i + 3 <= n; i += 3) s += {char(kIac), char(kDo), char(99)};
  return s;
}

// Writes what the caller's socket takes now of bytes; how much that was.
size_t WriteWhatFits(int fd, const std::string& bytes) {
  ssize_t r = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  return r > 0 ? size_t(r) : 0;
}

// The door takes what the caller sent (a few reads' worth each poll).
void DoorTakes(int polls) {
  for (int i = 0; i < polls; ++i)
    while (RemoteCharReady()) RemoteReceive();
}

// Everything the door holds for the caller.
size_t Queued() { return line.tx.size() + line.flight.size(); }

using TelnetFlood = LinkTest;

TEST_F(TelnetFlood, ACallerWhoReadsNothingIsHungUpAndCostsNoMemory) {
  setenv("BIXO_TELNET_OFFER", "no", 1);
  Line& l = Keep(SocketPairLine(true));
  OpenDoorLine(l.setting);
  line.stallLimitMs = 200;
  RemoteSend(std::string(2 << 20, 's'));  // the caller's socket is full: every write stalls
  ASSERT_TRUE(line.stalled);
  const std::string flood = Requests(3000);
  size_t sent = 0, most = 0;
  while (CarrierPresent() && sent < (64u << 20)) {
    sent += WriteWhatFits(l.caller, flood);
    DoorTakes(1);
    most = std::max(most, Queued());
  }
  EXPECT_FALSE(CarrierPresent()) << "still up after " << sent << " bytes of requests";
  // The hang-up comes within a few thousand requests of the flood's start.
  EXPECT_LT(sent, 3 * kMaxHeldRequests + 3 * 8 * flood.size());
  EXPECT_LE(most, kTransmitCapacity + 3 * 256);
}

TEST_F(TelnetFlood, ACallerWhoReadsGetsItsRefusalsAndPlaysOn) {
  setenv("BIXO_TELNET_OFFER", "no", 1);
  Line& l = Keep(SocketPairLine(true));
  OpenDoorLine(l.setting);
  const std::string flood = Requests(3000);
  size_t sent = 0, most = 0, answers = 0;
  for (int round = 0; round < 300; ++round) {
    sent += WriteWhatFits(l.caller, flood);
    DoorTakes(4);
    most = std::max(most, Queued());
    FlushTransmit();
    answers += ReadAvailable(l.caller).size();
  }
  // Whatever of the flood still waits, a key behind it gets through.
  for (int tries = 0; tries < 1000 && WriteWhatFits(l.caller, "k") == 0; ++tries) DoorTakes(1);
  EXPECT_EQ(DoorReceive(1), "k");
  EXPECT_TRUE(CarrierPresent());
  EXPECT_GT(sent, 300u * 1000);
  // Each answer is a refusal; a request that came while one still waited needs none of its own.
  EXPECT_GT(answers, 0u);
  EXPECT_LE(answers, sent);
  EXPECT_EQ(answers % 3, 0u);
  EXPECT_LE(most, kTransmitCapacity + 3 * 256);
}

}  // namespace
}  // namespace bixo::door::link
