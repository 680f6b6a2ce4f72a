// The crowd: the stand-in as a child with its output on a pipe, the callers' sockets on one
// epoll set.
#include "tests/support/crowd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

uint64_t SteadyMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

Crowd::~Crowd() { Stop(); }

bool Crowd::Start(const std::string& standin, const std::string& root, const std::string& door,
                  int nodes, const std::string& name) {
  callerName = name;
  int p[2];
  // Close-on-exec keeps both pipe ends out of the executed program; the dup2 copy on descriptor 1
  // lacks the flag and stays open.
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  const std::string nodeCount = std::to_string(nodes);
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    dup2(p[1], 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    execl(standin.c_str(), standin.c_str(), "--listen", "0", "--quiet", "--name", name.c_str(),
          "--charset", "utf8", "--time", "600", "--nodes", nodeCount.c_str(), "--root",
          root.c_str(), "--door", door.c_str(), nullptr);
    // Reached only when execl failed; _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit(127);
  }
  // With the parent's write end open, reading the pipe would never report its end.
  close(p[1]);
  out_ = p[0];
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u32 = UINT32_MAX;  // the stand-in's output
  epoll_ctl(epoll_, EPOLL_CTL_ADD, out_, &ev);
  const uint64_t until = SteadyMs() + 10000;
  while (SteadyMs() < until && port_ == 0) {
    Pump(50);
    size_t at = reports.find("listening on ");
    // Waits for the newline too, since a read may end inside the number: "listening on 40" could
    // still become 40123. The 13 skips the searched text.
    if (at != std::string::npos && reports.find('\n', at) != std::string::npos)
      port_ = std::atoi(reports.c_str() + at + 13);
  }
  return port_ > 0;
}

bool Crowd::Connect(int n) {
  for (int i = 0; i < n; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      if (fd >= 0) close(fd);
      return false;
    }
    CrowdCaller c;
    c.fd = fd;
    callers.push_back(c);
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The event carries an index, not a pointer, because push_back may move the callers; their
    // order must therefore stay as it is.
    ev.data.u32 = uint32_t(callers.size() - 1);
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
  }
  return true;
}

void Crowd::Pump(int ms) {
  const uint64_t until = SteadyMs() + uint64_t(ms);
  epoll_event ev[64];
  for (;;) {
    uint64_t now = SteadyMs();
    // At the deadline the wait becomes 0 and one last round still runs, so Pump(0) takes what is
    // already there.
    int left = now >= until ? 0 : int(until - now);
    int n = epoll_wait(epoll_, ev, 64, left);
    for (int i = 0; i < n; ++i) {
      char buf[16384];
      if (ev[i].data.u32 == UINT32_MAX) {
        ssize_t got = read(out_, buf, sizeof buf);
        if (got <= 0) {
          // A pipe at its end stays readable, so leaving it in the set would wake every later wait
          // at once.
          epoll_ctl(epoll_, EPOLL_CTL_DEL, out_, nullptr);
          continue;
        }
        reports.append(buf, size_t(got));
        // "node N: exit code C" lines.
        size_t at = 0;
        // Rebuilt from the whole text each time, so a line split over two reads counts once its
        // rest has come.
        exitCodes.clear();
        while ((at = reports.find("node ", at)) != std::string::npos) {
          size_t colon = reports.find(": exit code ", at);
          size_t eol = reports.find('\n', at);
          // The exit code must stand on the same, finished line: in "node 3: busy" followed by
          // "node 4: exit code 0", node 3 finds a colon beyond its own line end and is skipped.
          if (colon != std::string::npos && colon < eol && eol != std::string::npos)
            exitCodes[std::atoi(reports.c_str() + at + 5)] = std::atoi(reports.c_str() + colon + 12);
          at += 5;
        }
        continue;
      }
      CrowdCaller& c = callers[ev[i].data.u32];
      ssize_t got = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (got <= 0) {
        if (got == 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        continue;
      }
      c.seen.append(buf, size_t(got));
      if (c.node == 0) {
        size_t at = c.seen.find("stand-in, node ");
        if (at != std::string::npos) c.node = std::atoi(c.seen.c_str() + at + 15);
      }
    }
    if (left == 0) break;
  }
}

// The text is tested before the clock, so a marker already received succeeds even with a timeout
// of 0.
bool Crowd::WaitAll(std::string_view marker, int timeoutMs) {
  const uint64_t until = SteadyMs() + uint64_t(timeoutMs);
  for (;;) {
    bool all = true;
    for (const CrowdCaller& c : callers)
      if (c.seen.find(marker, c.mark) == std::string::npos) all = false;
    if (all) return true;
    if (SteadyMs() >= until) return false;
    Pump(20);
  }
}

bool Crowd::WaitAllExited(int timeoutMs) {
  const uint64_t until = SteadyMs() + uint64_t(timeoutMs);
  // The map has one entry per node, so a code reported twice for a node still counts once.
  while (exitCodes.size() < callers.size()) {
    if (SteadyMs() >= until) return false;
    Pump(20);
  }
  return true;
}

void Crowd::MarkAll() {
  for (CrowdCaller& c : callers) c.mark = c.seen.size();
}

void Crowd::Send(size_t caller, std::string_view keys) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would end the test.
  if (send(callers[caller].fd, keys.data(), keys.size(), MSG_NOSIGNAL) < 0) {
  }
}

std::string Crowd::NameOf(int node) const {
  return node > 1 ? callerName + " " + std::to_string(node) : callerName;
}

// Each handle goes back to -1 once released, so the destructor can call this again after an
// explicit Stop.
void Crowd::Stop() {
  for (CrowdCaller& c : callers)
    if (c.fd >= 0) close(c.fd), c.fd = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // At most 300 rounds of up to 50 ms, about 15 s. Reading the pipe meanwhile keeps a child from
    // hanging on a full one.
    for (int i = 0; i < 300; ++i) {
      int st;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      pollfd f{out_, POLLIN, 0};
      char buf[4096];
      if (poll(&f, 1, 50) > 0 && read(out_, buf, sizeof buf) <= 0) {
      }
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  if (out_ >= 0) close(out_), out_ = -1;
  if (epoll_ >= 0) close(epoll_), epoll_ = -1;
}

std::vector<TableEntry> ReadScoreTable(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<TableEntry> out;
  if (b.size() < 440) return out;
  for (int i = 0; i < 10; ++i) {
    TableEntry e;
    // Each name has 36 bytes, a length and up to 35 characters; the cap keeps a larger length byte
    // from reaching into the next name.
    size_t n = std::min<size_t>(uint8_t(b[size_t(36 * i)]), 35);
    e.name = b.substr(size_t(36 * i) + 1, n);
    uint32_t v = 0;
    // The scores follow the ten names at 360, low byte first, so the loop starts at the high byte:
    // 8C 00 00 00 gives 140.
    for (int k = 3; k >= 0; --k) v = v << 8 | uint8_t(b[size_t(360 + 4 * i + k)]);
    e.score = int32_t(v);
    out.push_back(e);
  }
  return out;
}

}  // namespace testsupport
