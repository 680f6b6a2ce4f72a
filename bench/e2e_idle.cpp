// Idle doors beside their floor. The stand-in (bbs_standin) takes telnet callers, or the
// benchmark starts doors in local mode on consoles of its own; each door waits where nobody
// types: at its animated menu and in an untouched level-1 game. Beside every door, in the same
// windows, runs a floor process: it sleeps in ppoll on the descriptors a door sleeps on (a
// wake-up pipe, the console, the line when remote) until the same ticks of the door's clock and
// then writes the bytes the door wrote for those frames (recorded just before) to a pty and to
// a loopback socket, read here as the door's are. The door's CPU over the floor's (run time
// from /proc/PID/schedstat) is what the door's own work costs: printed as the ratio of each
// window, min / median / max, with the wake-ups per second of both. For the menu also the
// lateness of every frame the callers receive against the start of the tick it was due at
// (nine ticks after the tick of the frame before, so a frame a whole tick late shows as late),
// peak memory and the time from connect to the title screen. Prints figures; never fails.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/standin_nodes.h"
#include "tools/lib/standin_process.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTicksPerDay = 1573040, kMsPerDay = 86400000;
constexpr double kTickMs = kMsPerDay / kTicksPerDay;
constexpr int kMenuTicks = 9, kGameTicks = 6;  // DoorDelay(500) and a level-1 step (350 ms)
constexpr int kWindows = 7;
constexpr double kWindowMs = 3000;

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

// Milliseconds since local midnight, as the door's tick clock counts them.
double NowOfDayMs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm lt{};
  localtime_r(&secs, &lt);
  return double(lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

// The door's tick at a moment of the day, and where a tick starts.
double TickOf(double msOfDay) { return std::floor(msOfDay / kTickMs); }
double TickStartMs(double tick) { return tick * kTickMs; }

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
                  const std::string& consoleLog, Standin& s) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  s.pid = fork();
  if (s.pid == 0) {
    dup2(p[1], 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    std::string prog = build + "/bbs_standin";
    execl(prog.c_str(), prog.c_str(), "--listen", "0", "--quiet", "--name", "Bench Caller",
          "--charset", "utf8", "--time", "600", "--root", root.c_str(), "--door", door.c_str(),
          "--console-log", consoleLog.c_str(), nullptr);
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
  for (int i = 0; i < 600; ++i) {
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

// The processes running a program file.
std::vector<pid_t> PidsOf(const std::string& program) {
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

// Run time in nanoseconds and sleeps ended so far; run time -1 when the process is gone.
struct Usage {
  double ns = -1;
  long wakeUps = 0;
};

Usage UsageOf(pid_t pid) {
  Usage u;
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double runNs = 0;
  if (!(sched >> runNs)) return u;
  u.ns = runNs;
  std::ifstream st("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(st, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) u.wakeUps = std::atol(line.c_str() + 24);
  return u;
}

long PeakKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// One end the benchmark reads: a caller's socket or a local door's console (timed, its frames
// recorded on request), or a floor's pty or socket (read only so that it never blocks).
struct End {
  int fd = -1;
  bool door = false;
  double connectAt = 0, titleAt = -1;
  std::string seen;                  // kept for the markers looked for
  size_t received = 0;
  bool record = false;               // frames: bursts of bytes 20 ms or more apart
  std::vector<std::string> frames;
  double lastAt = -1;
  bool timing = false;               // lateness of each frame against its due tick
  double lastFrameTick = -1;
  std::vector<double> lateMs;
};

struct Ends {
  std::vector<End> all;
  int ep = epoll_create1(EPOLL_CLOEXEC);
  size_t Add(int fd, bool door) {
    End e;
    e.fd = fd;
    e.door = door;
    e.connectAt = NowMs();
    all.push_back(e);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = all.size() - 1;
    epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    return all.size() - 1;
  }
  void Drop(End& e) {
    if (e.fd < 0) return;
    epoll_ctl(ep, EPOLL_CTL_DEL, e.fd, nullptr);
    close(e.fd);
    e.fd = -1;
  }
  ~Ends() {
    for (End& e : all) Drop(e);
    close(ep);
  }
};

// Reads every end for ms.
void Pump(Ends& ends, double ms) {
  const double until = NowMs() + ms;
  epoll_event ev[64];
  for (double left; (left = until - NowMs()) > 0;) {
    int n = epoll_wait(ends.ep, ev, 64, int(left) + 1);
    for (int i = 0; i < n; ++i) {
      End& e = ends.all[ev[i].data.u64];
      const double at = NowMs(), ofDay = NowOfDayMs();
      char buf[16384];
      ssize_t got = read(e.fd, buf, sizeof buf);
      if (got <= 0) {
        if (got == 0 || errno != EAGAIN) ends.Drop(e);
        continue;
      }
      if (!e.door) continue;
      e.received += size_t(got);
      const bool newFrame = e.lastAt < 0 || at - e.lastAt >= 20;
      if (e.record) {
        if (newFrame || e.frames.empty()) e.frames.emplace_back();
        e.frames.back().append(buf, size_t(got));
      }
      if (e.timing && newFrame) {
        const double tick = TickOf(ofDay);
        if (e.lastFrameTick >= 0)
          e.lateMs.push_back(ofDay - TickStartMs(e.lastFrameTick + kMenuTicks));
        e.lastFrameTick = tick;
      }
      e.lastAt = at;
      if (e.seen.size() < (1u << 20)) e.seen.append(buf, size_t(got));
      if (e.titleAt < 0 && e.seen.find("RapToets 2000 V1.00") != std::string::npos) e.titleAt = at;
    }
  }
}

// Pumps until every door's end holds marker, at most ms.
bool PumpUntil(Ends& ends, const char* marker, double ms) {
  const double until = NowMs() + ms;
  while (NowMs() < until) {
    Pump(ends, 50);
    bool all = true;
    for (const End& e : ends.all)
      if (e.door && e.fd >= 0 && e.seen.find(marker) == std::string::npos) all = false;
    if (all) return true;
  }
  return false;
}

void SendAll(Ends& ends, const char* keys) {
  for (End& e : ends.all)
    if (e.door && e.fd >= 0 && write(e.fd, keys, strlen(keys)) < 0) {}
}

struct Stats {
  double min = 0, median = 0, max = 0;
  bool any = false;
};

Stats StatsOf(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.min = v.front();
  s.median = v[v.size() / 2];
  s.max = v.back();
  s.any = true;
  return s;
}

// A loopback TCP connection: the end a process writes to and the end read here.
bool LoopbackPair(int& writer, int& reader) {
  int lsn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bool ok = lsn >= 0 && bind(lsn, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(lsn, reinterpret_cast<sockaddr*>(&a), &len) == 0 && listen(lsn, 1) == 0;
  reader = ok ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  ok = ok && reader >= 0 && connect(reader, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  writer = ok ? accept4(lsn, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  if (lsn >= 0) close(lsn);
  return writer >= 0;
}

// A floor process: the door's waits and writes without the door. It sleeps in ppoll on a
// wake-up pipe, the console and (remote) the line until `ticks` ticks after the tick it woke
// in, then writes the next recorded console frame to the pty and the next line frame to the
// socket. Its pid; the ends it writes to are read through ends.
pid_t StartFloor(Ends& ends, int ticks, const std::vector<std::string>& console,
                 const std::vector<std::string>& line) {
  int master = -1, slave = -1, lineW = -1, lineR = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  termios t{};
  if (tcgetattr(slave, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  const bool remote = !line.empty();
  if (remote && !LoopbackPair(lineW, lineR)) {
    close(master);
    close(slave);
    return -1;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (lineR >= 0) close(lineR);
    pollfd fds[3] = {{wake[0], POLLIN, 0}, {slave, POLLIN, 0}, {lineW, POLLIN, 0}};
    for (size_t k = 0;; ++k) {
      const double due = TickStartMs(TickOf(NowOfDayMs()) + ticks);
      for (double left; (left = due - NowOfDayMs()) > 0;) {
        timespec ts{time_t(left / 1000), long(std::fmod(left, 1000) * 1e6)};
        ppoll(fds, remote ? 3 : 2, &ts, nullptr);
      }
      const std::string& c = console[k % console.size()];
      if (write(slave, c.data(), c.size()) < 0) {}
      if (remote) {
        const std::string& l = line[k % line.size()];
        if (send(lineW, l.data(), l.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {}
      }
    }
  }
  close(wake[0]);
  close(wake[1]);
  close(slave);
  if (lineW >= 0) close(lineW);
  ends.Add(master, false);
  if (lineR >= 0) ends.Add(lineR, false);
  return pid;
}

void StopAll(std::vector<pid_t>& pids) {
  for (pid_t p : pids) kill(p, SIGKILL);
  for (pid_t p : pids) waitpid(p, nullptr, 0);
  pids.clear();
}

// Run time (ns) and sleeps ended of a set of processes together.
struct Sum {
  double ns = 0;
  long wakeUps = 0;
};
Sum SumOf(const std::vector<pid_t>& pids) {
  Sum s;
  for (pid_t p : pids) {
    Usage u = UsageOf(p);
    if (u.ns < 0) continue;
    s.ns += u.ns;
    s.wakeUps += u.wakeUps;
  }
  return s;
}

// The doors and their floors over kWindows windows: per window the ratio of their CPU, and
// each side's CPU (% of a core per process) and wake-ups per second.
struct Side {
  std::vector<double> ratio, doorCpu, floorCpu, doorWakes, floorWakes;
};
Side MeasureSideBySide(Ends& ends, const std::vector<pid_t>& doors,
                       const std::vector<pid_t>& floors) {
  Side s;
  const double n = double(doors.size()), m = double(floors.size());
  for (int w = 0; w < kWindows; ++w) {
    Sum d0 = SumOf(doors), f0 = SumOf(floors);
    const double t0 = NowMs();
    Pump(ends, kWindowMs);
    const double secs = (NowMs() - t0) / 1000;
    Sum d1 = SumOf(doors), f1 = SumOf(floors);
    const double dns = d1.ns - d0.ns, fns = f1.ns - f0.ns;
    if (fns > 0) s.ratio.push_back(dns / fns);
    s.doorCpu.push_back(100 * dns / 1e9 / secs / n);
    s.floorCpu.push_back(100 * fns / 1e9 / secs / m);
    s.doorWakes.push_back(double(d1.wakeUps - d0.wakeUps) / secs / n);
    s.floorWakes.push_back(double(f1.wakeUps - f0.wakeUps) / secs / m);
  }
  return s;
}

void PrintSide(const char* what, const Side& s) {
  Stats r = StatsOf(s.ratio), dc = StatsOf(s.doorCpu), fc = StatsOf(s.floorCpu);
  Stats dw = StatsOf(s.doorWakes), fw = StatsOf(s.floorWakes);
  if (!r.any) {
    std::printf("  %-22s no figures\n", what);
    return;
  }
  std::printf("  %-22s door/floor %.2f / %.2f / %.2f (goal 1.15)%s; CPU door %.4f, floor %.4f %% "
              "of a core; wake-ups/s door %.2f, floor %.2f\n",
              what, r.min, r.median, r.max, r.median <= 1.15 ? "" : "  ABOVE", dc.median,
              fc.median, dw.median, fw.median);
}

// The recorded frames of a door's end, those of its console cut into as many pieces.
std::vector<std::string> Pieces(const std::string& bytes, size_t n) {
  std::vector<std::string> out;
  if (n == 0 || bytes.empty()) return {std::string(1, ' ')};
  for (size_t i = 0; i < n; ++i)
    out.push_back(bytes.substr(bytes.size() * i / n, bytes.size() * (i + 1) / n - bytes.size() * i / n));
  return out;
}

// The frames of the door behind end i (its line, or its console when local), recorded for ms;
// the steady ones only (the first and last may be cut).
void Record(Ends& ends, double ms) {
  for (End& e : ends.all) {
    e.record = e.door;
    e.frames.clear();
  }
  Pump(ends, ms);
  for (End& e : ends.all) {
    e.record = false;
    if (e.frames.size() > 2) e.frames = {e.frames.begin() + 1, e.frames.end() - 1};
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The doors as they are: local ones started here, remote ones behind the stand-in.
struct Doors {
  Standin standin;
  Ends ends;
  std::vector<pid_t> pids;                      // the door processes
  std::vector<tools::ConsolePty> consoles;      // local doors' consoles
  std::vector<std::string> logs;                // remote doors' console logs, by node
  bool remote = false;
};

// Starts n doors, local or behind the stand-in, and waits for their menus; false when none came.
bool StartDoors(const std::string& build, const std::string& work, int n, bool remote, Doors& d) {
  d.remote = remote;
  const std::string door = work + "prog/raptoets";
  const std::string root = work + (remote ? "remote" : "local") + std::to_string(n);
  if (remote) {
    if (!StartStandin(build, root, door, root + "-console*N.log", d.standin)) return false;
    for (int i = 0; i < n; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(d.standin.port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        continue;
      }
      d.ends.Add(fd, true);
      d.logs.push_back(root + "-console" + std::to_string(i + 1) + ".log");
    }
  } else {
    if (!tools::LayOutSystem(root)) return false;
    for (int i = 1; i <= n; ++i) {
      tools::CallerSetup c;
      c.name = "Bench Local " + std::to_string(i);
      c.node = i;
      c.baud = 0;  // a local session: no caller on a line
      c.timeLeft = 600;
      tools::ConsolePty pty;
      if (!tools::LayOutNode(root, c) || !tools::OpenConsolePty(pty)) break;
      tools::DoorLaunch l;
      l.program = door;
      l.dir = tools::NodeDir(root, i);
      l.env = {{"RA", tools::SystemDir(root)}, {"TERM", "xterm"}, {"BIXO_CHARSET", "utf8"}};
      l.unset = {"BIXO_COM1", "BIXO_DROPFILE", "BIXOOPT", "bixoopt", "BIXO_CONSOLE"};
      pid_t pid = tools::SpawnDoor(l, pty);
      if (pid < 0) {
        tools::CloseConsolePty(pty);
        break;
      }
      d.pids.push_back(pid);
      d.ends.Add(dup(pty.master), true);
      d.consoles.push_back(pty);
    }
  }
  PumpUntil(d.ends, "RapToets 2000 V1.00", 60000);
  Pump(d.ends, 2000);  // the menus settle
  if (remote) d.pids = PidsOf(fs::canonical(door).string());
  return !d.pids.empty();
}

void StopDoors(Doors& d) {
  if (d.remote) {
    for (End& e : d.ends.all) d.ends.Drop(e);
    StopStandin(d.standin);
  } else {
    for (pid_t p : d.pids) kill(p, SIGTERM);
    for (pid_t p : d.pids)
      if (!tools::WaitForExit(p, 10000, nullptr)) kill(p, SIGKILL), waitpid(p, nullptr, 0);
    for (tools::ConsolePty& c : d.consoles) tools::CloseConsolePty(c);
  }
}

// Records the doors' frames for a while, starts a floor beside each with them and measures both.
Side FloorsBeside(Doors& d, int ticks) {
  std::vector<size_t> doorEnds;
  for (size_t i = 0; i < d.ends.all.size(); ++i)
    if (d.ends.all[i].door) doorEnds.push_back(i);
  std::vector<size_t> logSizes;
  for (const std::string& l : d.logs) logSizes.push_back(ReadAll(l).size());
  Record(d.ends, 3000);
  std::vector<pid_t> floors;
  for (size_t k = 0; k < doorEnds.size(); ++k) {
    const std::vector<std::string> frames = d.ends.all[doorEnds[k]].frames;
    if (frames.empty()) continue;
    if (d.remote) {
      std::string console = k < d.logs.size() ? ReadAll(d.logs[k]) : "";
      console = console.substr(std::min(console.size(), k < logSizes.size() ? logSizes[k] : 0));
      floors.push_back(StartFloor(d.ends, ticks, Pieces(console, frames.size()), frames));
    } else {
      floors.push_back(StartFloor(d.ends, ticks, frames, {}));
    }
  }
  Pump(d.ends, 1000);  // every floor asleep in its rhythm
  Side s = MeasureSideBySide(d.ends, d.pids, floors);
  StopAll(floors);
  return s;
}

// n doors, local or remote: the menu and then a game, each beside its floors.
void Scenario(const std::string& build, const std::string& work, int n, bool remote) {
  std::printf("%d %s door%s (%s):\n", n, remote ? "remote" : "local", n == 1 ? "" : "s",
              remote ? "telnet callers through bbs_standin" : "local mode, a console each");
  Doors d;
  if (!StartDoors(build, work, n, remote, d)) {
    std::printf("  (no door reached its menu)\n");
    StopDoors(d);
    return;
  }
  std::vector<double> titleMs;
  for (const End& e : d.ends.all)
    if (e.door && e.titleAt >= 0) titleMs.push_back(e.titleAt - e.connectAt);
  Stats t = StatsOf(titleMs);
  std::printf("  %-22s %zu of %d, connect to title median %.0f ms, max %.0f ms\n", "title screens",
              titleMs.size(), n, t.median, t.max);

  Side menu = FloorsBeside(d, kMenuTicks);
  PrintSide("at the menu", menu);
  // Lateness of the menu frames, over windows of their own (the floors gone).
  for (End& e : d.ends.all) e.timing = e.door;
  Pump(d.ends, 10000);
  std::vector<double> late;
  for (End& e : d.ends.all) {
    e.timing = false;
    late.insert(late.end(), e.lateMs.begin(), e.lateMs.end());
  }
  std::sort(late.begin(), late.end());
  if (!late.empty())
    std::printf("  %-22s %zu frames: median %.2f, 99%% %.2f, max %.2f ms after the start of their "
                "tick; max/goal %.2f (goal 5 ms)%s\n", "menu frames", late.size(),
                late[late.size() / 2], late[size_t(double(late.size() - 1) * 0.99)], late.back(),
                late.back() / 5, late.back() <= 5 ? "" : "  ABOVE");
  std::vector<double> peak;
  for (pid_t p : d.pids) peak.push_back(double(PeakKb(p)) / 1024);
  Stats pk = StatsOf(peak);
  std::printf("  %-22s median %.1f, max %.1f MB (VmHWM)\n", "peak memory per door", pk.median,
              pk.max);

  // An untouched level-1 game: the word steps every six ticks.
  SendAll(d.ends, "1");
  Pump(d.ends, 4500);  // the count-down and the word's first letters
  Side game = FloorsBeside(d, kGameTicks);
  PrintSide("in an untouched game", game);
  StopDoors(d);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  // 250 doors and their floors: a console, a line and their ends each, more than 1024 at once.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come, also through a pipe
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

  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);
  std::printf("e2e_idle: load average %s on %ld cores; door/floor as min / median / max of %d "
              "windows of %.0f s, side by side\n", load.c_str(), sysconf(_SC_NPROCESSORS_ONLN),
              kWindows, kWindowMs / 1000);
  std::vector<int> counts = {1, 250};
  if (argc > 1) counts = {std::atoi(argv[1])};
  for (int n : counts)
    for (bool remote : {false, true}) Scenario(build, work, n, remote);
  fs::remove_all(work, ec);
  return 0;
}
