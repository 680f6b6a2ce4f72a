// Makes the real lines of the link's tests and reads both ends with bounded polls.
#include "tests/door/link/line_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "door/link/fossil.h"
#include "tests/support/test_env.h"

namespace linktest {

namespace {

// Deadlines in these helpers run on steady real time, because the platform clock can be a fake one
// that moves only when a test or a wait advances it.
uint64_t RealMs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

int Listen(uint16_t& port) {
  int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one, for the
  // caller to connect to.
  a.sin_port = 0;
  EXPECT_EQ(bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_EQ(listen(l, 4), 0);
  socklen_t len = sizeof a;
  getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return l;
}

std::string Prefix(bool telnet) { return telnet ? "telnet:" : "fd:"; }

}  // namespace

// The door gets sv[0], named by number in the setting, and the test plays the caller on sv[1]. A
// descriptor of -1 in a Line means there is none.
Line SocketPairLine(bool telnet) {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  return {Prefix(telnet) + std::to_string(sv[0]), sv[1], sv[0], -1, "socketpair"};
}

Line TcpLine(bool telnet) {
  uint16_t port = 0;
  int l = Listen(port);
  int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  // This can connect before accept4 runs, in one thread, since the kernel completes the handshake
  // into the listen backlog.
  EXPECT_EQ(connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  int s = accept4(l, nullptr, nullptr, SOCK_CLOEXEC);
  close(l);
  return {Prefix(telnet) + std::to_string(s), c, s, -1, "tcp"};
}

// Only the listener exists at first. The door connects when it opens the line, so AcceptCaller
// must follow OpenDoorLine before the caller's end is used.
Line TcpConnectLine(bool telnet) {
  uint16_t port = 0;
  int l = Listen(port);
  return {std::string(telnet ? "telnet-connect:" : "connect:") + "127.0.0.1:" +
              std::to_string(port),
          -1, -1, l, "tcp connect"};
}

void AcceptCaller(Line& l) {
  // Lines without a listener already have their caller, so tests can call this for every kind of
  // line.
  if (l.listener < 0) return;
  EXPECT_TRUE(Readable(l.listener, kGenerousMs));
  l.caller = accept4(l.listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(l.listener);
  l.listener = -1;
}

static int OpenMaster(std::string& slavePath) {
  int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(m, 0);
  grantpt(m);
  // The slave side can be opened only after grantpt and unlockpt.
  unlockpt(m);
  slavePath = ptsname(m);
  return m;
}

Line PtyFdLine() {
  std::string path;
  int m = OpenMaster(path);
  int s = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(s, 0);
  return {"fd:" + std::to_string(s), m, s, -1, "pty fd"};
}

// Here the door opens the slave itself by its path, so doorFd stays -1.
Line PtyPathLine() {
  std::string path;
  int m = OpenMaster(path);
  return {path, m, -1, -1, "pty path"};
}

void CloseLine(Line& l) {
  // Setting -1 makes a second call harmless and keeps a reused descriptor number from being
  // closed.
  for (int* fd : {&l.caller, &l.doorFd, &l.listener})
    if (*fd >= 0) { close(*fd); *fd = -1; }
}

void OpenDoorLine(const std::string& setting) {
  setenv("BIXO_COM1", setting.c_str(), 1);
  bixo::door::link::SetComPort(0);
  bixo::door::link::FossilInit();
}

// A hang-up or error also makes poll return 1, so the read that follows may still give nothing.
bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1;
}

// The timeout covers the whole call: of 1000 ms, a first piece after 300 leaves 700 for the rest.
// On timeout, end of file or error the result is short, and bytes past n stay unread.
std::string ReadBytes(int fd, size_t n, int timeoutMs) {
  std::string got;
  uint64_t end = RealMs() + uint64_t(timeoutMs);
  while (got.size() < n) {
    uint64_t now = RealMs();
    if (now >= end || !Readable(fd, int(end - now))) break;
    char buf[4096];
    ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (r <= 0) break;
    got.append(buf, size_t(r));
  }
  return got;
}

// Searching all of the text so far finds a match split between reads; the result may run on past
// it.
std::string ReadUntil(int fd, const std::string& want, int timeoutMs) {
  std::string got;
  uint64_t end = RealMs() + uint64_t(timeoutMs);
  while (got.find(want) == std::string::npos) {
    uint64_t now = RealMs();
    if (now >= end || !Readable(fd, int(end - now))) break;
    char buf[4096];
    ssize_t r = read(fd, buf, sizeof buf);
    if (r <= 0) break;
    got.append(buf, size_t(r));
  }
  return got;
}

std::string ReadAvailable(int fd) {
  std::string got;
  while (Readable(fd, 0)) {
    char buf[4096];
    ssize_t r = read(fd, buf, sizeof buf);
    // Without this break a hung-up descriptor, which poll keeps reporting, would loop forever.
    if (r <= 0) break;
    got.append(buf, size_t(r));
  }
  return got;
}

void WriteBytes(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    // A pty master is no socket, so send fails with ENOTSOCK and plain write takes over.
    if (r < 0 && errno == ENOTSOCK) r = write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(r, 0) << "write to the caller's end failed";
    done += size_t(r);
  }
}

std::string DoorReceive(size_t n, int timeoutMs) {
  std::string got;
  PumpDoorUntil(
      [&] {
        // Stopping at n leaves further input in the link for the next call.
        while (got.size() < n && bixo::door::link::RemoteCharReady())
          got.push_back(char(bixo::door::link::RemoteReceive()));
        return got.size() >= n;
      },
      timeoutMs);
  return got;
}

bool PumpDoorUntil(const std::function<bool()>& pred, int timeoutMs) {
  uint64_t end = RealMs() + uint64_t(timeoutMs);
  for (;;) {
    if (pred()) return true;
    // Flushing on each round sends what the door has queued, so a caller waiting for it can go on.
    bixo::door::link::FlushTransmit();
    uint64_t now = RealMs();
    if (now >= end) return false;
    int fd = bixo::door::link::LineFd();
    if (fd < 0) return pred();
    pollfd p{fd, POLLIN, 0};
    // The wait is capped at 100 ms so that pred is looked at again even when no input arrives.
    poll(&p, 1, int(std::min<uint64_t>(end - now, 100)));
  }
}

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(char(b));
  return s;
}

void LinkTest::SetUp() {
  testenv::ResetDoor();
  for (int n = 1; n <= 9; ++n) unsetenv(("BIXO_COM" + std::to_string(n)).c_str());
  unsetenv("BIXO_CHARSET");
  unsetenv("BIXO_TELNET_OFFER");
}

void LinkTest::TearDown() {
  // The link is reset first, while the descriptors under it are still open.
  bixo::door::link::ResetLink();
  for (Line& l : lines) CloseLine(l);
  for (int n = 1; n <= 9; ++n) unsetenv(("BIXO_COM" + std::to_string(n)).c_str());
  unsetenv("BIXO_CHARSET");
  unsetenv("BIXO_TELNET_OFFER");
}

}  // namespace linktest
