// What a program run from the door gets of the line, for every kind of setting: released, the
// same descriptor under the same BIXO_COM1 where it can be, descriptor 3 where the program's
// standard descriptors would hide it; kept, none of it.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "door/link/fossil.h"
#include "tests/door/link/line_fixture.h"

namespace bixo::door::link {
namespace {

using namespace linktest;

struct Handover {
  int fd, programFd;
  std::string env;
  bool operator==(const Handover&) const = default;
};

void PrintTo(const Handover& h, std::ostream* os) {
  *os << "{" << h.fd << ", " << h.programFd << ", \"" << h.env << "\"}";
}

Handover Of(const LineHandover& h) { return {h.fd, h.programFd, h.envChange}; }

class LineHandoverTest : public LinkTest {
 protected:
  // Puts a and b on descriptors 0 and 1 for the body (-1: leave it), then back as they were;
  // nothing may print meanwhile.
  template <typename F>
  void OnStandardDescriptors(int a, int b, F body) {
    int saved0 = dup(0), saved1 = dup(1);
    if (a >= 0) dup2(a, 0);
    if (b >= 0) dup2(b, 1);
    body();
    dup2(saved0, 0);
    dup2(saved1, 1);
    close(saved0);
    close(saved1);
  }
  // Opens setting as COM1 and asks for the handover both ways.
  std::pair<Handover, Handover> Ask(const std::string& setting) {
    OpenDoorLine(setting);
    std::pair<Handover, Handover> r{Of(LineForProgram(false)), Of(LineForProgram(true))};
    FossilDeinit();
    return r;
  }
};

TEST_F(LineHandoverTest, EachSettingKind) {
  Line sock = Keep(SocketPairLine());
  const int n = sock.doorFd;
  const Handover none{-1, -1, ""}, removed{-1, -1, "BIXO_COM1"};

  auto fd = Ask("fd:" + std::to_string(n));
  EXPECT_EQ(fd.first, (Handover{n, n, ""}));
  EXPECT_EQ(fd.second, removed);
  EXPECT_EQ(Ask("telnet:" + std::to_string(n)).first, (Handover{n, n, ""}));

  Line pty = Keep(PtyPathLine());
  auto path = Ask(pty.setting);
  EXPECT_EQ(path.first, none);   // a device: the program opens it by its name
  EXPECT_EQ(path.second, none);

  std::pair<Handover, Handover> fd0, telnet0, stdioSocket, stdioPipes;
  OnStandardDescriptors(n, -1, [&] {
    fd0 = Ask("fd:0");
    telnet0 = Ask("telnet:0");
  });
  OnStandardDescriptors(n, n, [&] { stdioSocket = Ask("stdio"); });
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  OnStandardDescriptors(in[0], out[1], [&] { stdioPipes = Ask("stdio"); });
  for (int f : {in[0], in[1], out[0], out[1]}) close(f);

  EXPECT_EQ(fd0.first, (Handover{0, 3, "BIXO_COM1=fd:3"}));
  EXPECT_EQ(telnet0.first, (Handover{0, 3, "BIXO_COM1=telnet:3"}));
  EXPECT_EQ(stdioSocket.first, (Handover{0, 3, "BIXO_COM1=fd:3"}));
  EXPECT_EQ(stdioSocket.second, removed);
  EXPECT_EQ(stdioPipes.first, removed);  // two descriptors: no setting can name them
}

// The line under another number is still the line; another file is not.
TEST_F(LineHandoverTest, LineDescriptorUnderAnyNumber) {
  Line sock = Keep(SocketPairLine());
  OpenDoorLine(sock.setting);
  int copy = dup(sock.doorFd);
  int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_TRUE(IsLineDescriptor(sock.doorFd));
  EXPECT_TRUE(IsLineDescriptor(copy));
  EXPECT_FALSE(IsLineDescriptor(other));
  EXPECT_FALSE(IsLineDescriptor(sock.caller));
  close(copy);
  close(other);
  FossilDeinit();
  EXPECT_FALSE(IsLineDescriptor(sock.doorFd));
}

}  // namespace
}  // namespace bixo::door::link
