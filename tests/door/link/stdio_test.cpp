// The stdio line: a child process whose standard input and output are the line (a socket, a
// pair of pipes, a pseudo-terminal), as a BBS runs a door on a pty. The child exits with the
// number of the first check that failed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "door/link/fossil.h"
#include "tests/door/link/line_fixture.h"
#include "tests/support/test_env.h"

namespace bixo::door::link {
namespace {

using namespace linktest;

// The door's side, in the child.
int DoorOnStdio() {
  testenv::ResetDoor();
  setenv("BIXO_COM1", "stdio", 1);
  if (!LineUsesStdio()) return 2;
  SetComPort(0);
  FossilInit();
  if (!LineUsesStdio() || LineFd() != 0) return 3;
  RemoteSend("ready:" + AllBytes());
  FlushTransmit();
  if (DoorReceive(256) != AllBytes()) return 4;
  RemoteSend("got");
  FlushTransmit();
  if (!PumpDoorUntil([] { return !CarrierPresent(); })) return 5;
  RemoteSend("into the void");  // no SIGPIPE
  DrainOutput();
  FossilDeinit();
  return 0;
}

struct Ends {
  const char* name;
  int childIn, childOut;   // become the child's 0 and 1
  int callerIn, callerOut; // the test reads from callerIn, writes to callerOut
};

Ends SocketEnds() {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  return {"socket", sv[0], sv[0], sv[1], sv[1]};
}

Ends PipeEnds() {
  int toChild[2], fromChild[2];
  EXPECT_EQ(pipe(toChild), 0);
  EXPECT_EQ(pipe(fromChild), 0);
  return {"pipes", toChild[0], fromChild[1], fromChild[0], toChild[1]};
}

Ends PtyEnds() {
  int m = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(m);
  unlockpt(m);
  int s = open(ptsname(m), O_RDWR | O_NOCTTY);
  return {"pty", s, s, m, m};
}

// Waits for the child with a bound; its exit status, or -1.
int WaitChild(pid_t pid) {
  int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    if (poll(&p, 1, kGenerousMs) != 1) kill(pid, SIGKILL);
    close(pidfd);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StdioLine : public LinkTest, public testing::WithParamInterface<Ends (*)()> {};

TEST_P(StdioLine, StandardChannelsAreTheLine) {
  Ends e = GetParam()();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(e.childIn, 0);
    dup2(e.childOut, 1);
    for (int fd : {e.childIn, e.childOut, e.callerIn, e.callerOut})
      if (fd > 2) close(fd);
    _exit(DoorOnStdio());
  }
  close(e.childIn);
  if (e.childOut != e.childIn) close(e.childOut);
  std::string want = "ready:" + AllBytes();
  EXPECT_EQ(ReadBytes(e.callerIn, want.size()), want) << e.name;
  WriteBytes(e.callerOut, AllBytes());
  EXPECT_EQ(ReadBytes(e.callerIn, 3), "got") << e.name;
  close(e.callerIn);  // the caller hangs up
  if (e.callerOut != e.callerIn) close(e.callerOut);
  EXPECT_EQ(WaitChild(pid), 0) << e.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StdioLine, testing::Values(&SocketEnds, &PipeEnds, &PtyEnds),
                         [](const auto& info) {
                           return std::string(info.index == 0   ? "socket"
                                              : info.index == 1 ? "pipes"
                                                                : "pty");
                         });

}  // namespace
}  // namespace bixo::door::link
