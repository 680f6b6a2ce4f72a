// Idle doors as a BBS runs them: the stand-in (bbs_standin) takes telnet callers, each door
// waits at its animated menu. Reported for one door and for fifty at once: the CPU each door
// uses while idle (percent of one core, from utime + stime in /proc/<pid>/stat over ten
// seconds), its peak memory (VmHWM), and the time from the caller's connect to the title
// screen arriving on the line. Prints figures; never fails.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/standin_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSampleSeconds = 10;

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

std::string BuildDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "build";
  fs::path p(std::string(buf, size_t(n)));
  return p.parent_path().parent_path().string();  // build/bench/bench_e2e_idle -> build
}

// The stand-in, started with its report lines on a pipe.
struct Standin {
  pid_t pid = -1;
  int out = -1;
  int port = 0;
};

bool StartStandin(const std::string& build, const std::string& root, const std::string& door,
                  Standin& s) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  s.pid = fork();
  if (s.pid == 0) {
    dup2(p[1], 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    std::string prog = build + "/bbs_standin";
    execl(prog.c_str(), prog.c_str(), "--listen", "0", "--quiet", "--name", "Bench Caller",
          "--charset", "utf8", "--root", root.c_str(), "--door", door.c_str(), nullptr);
    _exit(127);
  }
  close(p[1]);
  s.out = p[0];
  std::string text;
  double until = NowMs() + 10000;
  while (NowMs() < until) {
    pollfd f{s.out, POLLIN, 0};
    if (poll(&f, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t got = read(s.out, buf, sizeof buf);
    if (got <= 0) break;
    text.append(buf, size_t(got));
    size_t at = text.find("listening on ");
    if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
      s.port = std::atoi(text.c_str() + at + 13);
      return true;
    }
  }
  return false;
}

void StopStandin(Standin& s) {
  if (s.pid <= 0) return;
  kill(s.pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    int st;
    if (waitpid(s.pid, &st, WNOHANG) == s.pid) {
      s.pid = -1;
      break;
    }
    // Keep its report pipe from filling while it winds down.
    char buf[4096];
    pollfd f{s.out, POLLIN, 0};
    if (poll(&f, 1, 50) > 0 && read(s.out, buf, sizeof buf) <= 0) {}
  }
  if (s.pid > 0) {
    kill(s.pid, SIGKILL);
    waitpid(s.pid, nullptr, 0);
  }
  close(s.out);
}

// The doors running from our program copy.
std::vector<pid_t> DoorPids(const std::string& program) {
  std::vector<pid_t> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    pid_t pid = pid_t(std::atoi(e->d_name));
    if (pid <= 0) continue;
    char buf[PATH_MAX];
    std::string link = "/proc/" + std::string(e->d_name) + "/exe";
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n > 0 && std::string(buf, size_t(n)) == program) out.push_back(pid);
  }
  closedir(d);
  return out;
}

using tools::CpuTicks;

long PeakKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

struct Figures {
  int doors = 0;
  std::vector<double> cpu, peakMb, titleMs;
};

// Drains every caller's socket for ms (the menu keeps sending), noting title arrivals.
void Drain(std::vector<int>& fds, std::vector<std::string>& seen, std::vector<double>& titleAt,
           double ms) {
  double until = NowMs() + ms;
  while (NowMs() < until) {
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    if (poll(p.data(), p.size(), 50) <= 0) continue;
    for (size_t i = 0; i < p.size(); ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[16384];
      ssize_t got = recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
      if (got == 0) {
        // The door hung up: poll passes over a negative descriptor from now on.
        close(fds[i]);
        fds[i] = -1;
      }
      if (got <= 0) continue;
      if (titleAt[i] < 0) {
        seen[i].append(buf, size_t(got));
        if (seen[i].find("RapToets 2000 V1.00") != std::string::npos) titleAt[i] = NowMs();
      }
    }
  }
}

Figures Measure(const std::string& build, const std::string& work, int n) {
  Figures f;
  const std::string root = work + "bbs" + std::to_string(n);
  const std::string door = work + "prog/raptoets";
  Standin s;
  if (!StartStandin(build, root, door, s)) {
    std::printf("  (the stand-in did not start)\n");
    return f;
  }
  std::vector<int> fds;
  std::vector<double> connectAt, titleAt(size_t(n), -1);
  std::vector<std::string> seen(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(s.port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const double at = NowMs();
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      continue;
    }
    connectAt.push_back(at);  // side by side with fds
    fds.push_back(fd);
  }
  titleAt.resize(fds.size(), -1);
  // Up to 30 s for every title, then a second for the menus to settle.
  double until = NowMs() + 30000;
  while (NowMs() < until &&
         !std::all_of(titleAt.begin(), titleAt.end(), [](double t) { return t >= 0; }))
    Drain(fds, seen, titleAt, 200);
  Drain(fds, seen, titleAt, 1000);
  for (size_t i = 0; i < fds.size(); ++i)
    if (titleAt[i] >= 0) f.titleMs.push_back(titleAt[i] - connectAt[i]);

  std::vector<pid_t> pids = DoorPids(fs::canonical(door).string());
  f.doors = int(pids.size());
  std::vector<long> before;
  for (pid_t p : pids) before.push_back(CpuTicks(p));
  double t0 = NowMs();
  Drain(fds, seen, titleAt, kSampleSeconds * 1000.0);
  double seconds = (NowMs() - t0) / 1000;
  const double hz = double(sysconf(_SC_CLK_TCK));
  for (size_t i = 0; i < pids.size(); ++i) {
    long after = CpuTicks(pids[i]);
    if (after < 0 || before[i] < 0) continue;
    f.cpu.push_back(100.0 * double(after - before[i]) / hz / seconds);
    f.peakMb.push_back(double(PeakKb(pids[i])) / 1024);
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  StopStandin(s);
  return f;
}

void Print(const char* what, std::vector<double> v, const char* unit, int decimals) {
  if (v.empty()) {
    std::printf("  %-22s no figures\n", what);
    return;
  }
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  if (v.size() == 1) {
    std::printf("  %-22s %.*f %s\n", what, decimals, v[0], unit);
  } else {
    std::printf("  %-22s mean %.*f, median %.*f, max %.*f %s\n", what, decimals,
                sum / double(v.size()), decimals, v[v.size() / 2], decimals, v.back(), unit);
  }
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const std::string build = BuildDir();
  if (access((build + "/bbs_standin").c_str(), X_OK) != 0 ||
      access((build + "/raptoets").c_str(), X_OK) != 0) {
    std::printf("e2e_idle: build/bbs_standin or build/raptoets missing; no figures\n");
    return 0;
  }
  std::string tmpl = (fs::temp_directory_path() / "raptoets_bench.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 0;
  const std::string work = tmpl + "/";
  std::error_code ec;
  fs::create_directories(work + "prog", ec);
  fs::copy_file(build + "/raptoets", work + "prog/raptoets", ec);
  fs::copy_file(build + "/raptoets.dat", work + "prog/raptoets.dat", ec);

  for (int n : {1, 50}) {
    std::printf("%d idle door%s at the menu (telnet callers through bbs_standin, %d s sample):\n", n,
                n == 1 ? "" : "s", kSampleSeconds);
    Figures f = Measure(build, work, n);
    std::printf("  %-22s %d\n", "doors measured", f.doors);
    Print("CPU per door", f.cpu, "% of a core", 2);
    Print("peak memory per door", f.peakMb, "MB (VmHWM)", 1);
    Print("connect to title", f.titleMs, "ms", 0);
  }
  fs::remove_all(work, ec);
  return 0;
}
