// Idle doors as a BBS runs them: the stand-in (bbs_standin) takes telnet callers and each door
// waits where nobody types: at its animated menu, on the info screen, in a level-1 game. For one
// door and for 250 at once it prints, per door, the CPU it uses (nanoseconds of run time from
// /proc/PID/schedstat over the window) and its wake-ups per second (voluntary context switches
// from /proc/PID/status: each is one sleep that ended), each beside what the screen needs and
// the goal, as a ratio. For the menu also the lateness of every menu frame the callers receive
// (from the start of the timer tick it was due at), the doors' CPU together, peak memory and the
// time from connect to the title screen. Prints figures; never fails.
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
#include <sys/socket.h>
#include <sys/wait.h>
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

namespace fs = std::filesystem;

namespace {

constexpr double kTicksPerDay = 1573040, kMsPerDay = 86400000;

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

// How long after the start of its timer tick (the door's clock: local time of day) a moment is.
double MsIntoTick() {
  double msOfDay = NowOfDayMs();
  double tick = std::floor(msOfDay * kTicksPerDay / kMsPerDay);
  return msOfDay - tick * kMsPerDay / kTicksPerDay;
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
          "--charset", "utf8", "--time", "600", "--root", root.c_str(), "--door", door.c_str(),
          nullptr);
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

// One telnet caller: its socket, what it has seen, when.
struct Caller {
  int fd = -1;
  double connectAt = 0, titleAt = -1, lastAt = -1;
  std::string seen;         // kept until a marker was found
  size_t received = 0;
  std::vector<double> frameLateMs;  // menu frames: ms into their tick at arrival
  bool collectFrames = false;
};

// Reads every caller's socket for ms; a marker, when given, is looked for in what arrives.
void Pump(std::vector<Caller>& callers, int ep, double ms) {
  double until = NowMs() + ms;
  epoll_event ev[64];
  for (;;) {
    double left = until - NowMs();
    if (left <= 0) break;
    int n = epoll_wait(ep, ev, 64, int(left) + 1);
    for (int i = 0; i < n; ++i) {
      Caller& c = callers[ev[i].data.u32];
      const double late = MsIntoTick();
      const double at = NowMs();
      char buf[16384];
      ssize_t got = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (got == 0) {
        epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
        close(c.fd);
        c.fd = -1;
      }
      if (got <= 0) continue;
      c.received += size_t(got);
      c.lastAt = at;
      if (c.collectFrames) c.frameLateMs.push_back(late);
      if (c.seen.size() < (1u << 20)) c.seen.append(buf, size_t(got));
      if (c.titleAt < 0 && c.seen.find("RapToets 2000 V1.00") != std::string::npos) c.titleAt = at;
    }
  }
}

void Send(std::vector<Caller>& callers, const char* keys) {
  for (Caller& c : callers)
    if (c.fd >= 0 && send(c.fd, keys, strlen(keys), MSG_NOSIGNAL) < 0) {}
}

// Pumps until every caller's text holds marker (after clearing what was seen), at most ms.
bool PumpUntil(std::vector<Caller>& callers, int ep, const char* marker, double ms) {
  double until = NowMs() + ms;
  while (NowMs() < until) {
    Pump(callers, ep, 50);
    bool all = true;
    for (const Caller& c : callers)
      if (c.fd >= 0 && c.seen.find(marker) == std::string::npos) all = false;
    if (all) return true;
  }
  return false;
}

void ForgetSeen(std::vector<Caller>& callers) {
  for (Caller& c : callers) c.seen.clear();
}

struct Window {
  std::vector<double> cpuPercent;  // per door, % of one core
  std::vector<double> wakeUpsPerS; // per door
  double seconds = 0;
  double totalCpuPercent = 0;      // all doors together
};

// The processes' run time and wake-ups while pass() runs (it reads what they write).
template <class Pass>
Window UsageWhile(const std::vector<pid_t>& pids, Pass pass) {
  std::vector<Usage> before;
  for (pid_t p : pids) before.push_back(UsageOf(p));
  double t0 = NowMs();
  pass();
  Window w;
  w.seconds = (NowMs() - t0) / 1000;
  for (size_t i = 0; i < pids.size(); ++i) {
    Usage after = UsageOf(pids[i]);
    if (after.ns < 0 || before[i].ns < 0) continue;
    double cpu = 100.0 * (after.ns - before[i].ns) / 1e9 / w.seconds;
    w.cpuPercent.push_back(cpu);
    w.totalCpuPercent += cpu;
    w.wakeUpsPerS.push_back(double(after.wakeUps - before[i].wakeUps) / w.seconds);
  }
  return w;
}

// The doors' run time and wake-ups over a stretch of ms while the callers are pumped.
Window Measure(std::vector<Caller>& callers, int ep, const std::vector<pid_t>& pids, double ms) {
  return UsageWhile(pids, [&] { Pump(callers, ep, ms); });
}

struct Stats {
  double mean = 0, median = 0, max = 0;
  bool any = false;
};

Stats StatsOf(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / double(v.size());
  s.median = v[v.size() / 2];
  s.max = v.back();
  s.any = true;
  return s;
}

// "what: median M (max X) unit; ratio to the goal".
void PrintAgainst(const char* what, const std::vector<double>& v, const char* unit, double need,
                  const char* needWhat, double goal) {
  Stats s = StatsOf(v);
  if (!s.any) {
    std::printf("  %-26s no figures\n", what);
    return;
  }
  std::printf("  %-26s median %.4g, max %.4g %s", what, s.median, s.max, unit);
  if (need > 0) std::printf("; %.2f x the %.3g %s", s.max / need, need, needWhat);
  std::printf("; max/goal %.2f (goal %.3g)%s\n", s.max / goal, goal, s.max <= goal ? "" : "  ABOVE");
}

// What waking costs on this machine whatever the program: n processes that sleep in poll until
// the same instants as the doors (every `ticks` ticks of the door's clock) and do nothing else,
// or, with frame bytes, also write a frame of that size to a pty and a loopback TCP socket whose
// other ends this process reads, as the doors write each frame to the sysop's screen and the
// caller. Measured like the doors, over ms; the door's own work is what it uses above this.
Window Reference(int n, int ticks, size_t frameBytes, double ms) {
  int lsn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (lsn < 0 || bind(lsn, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(lsn, reinterpret_cast<sockaddr*>(&a), &len) != 0 || listen(lsn, n) != 0) {
    if (lsn >= 0) close(lsn);
    return {};
  }
  int ep = epoll_create1(EPOLL_CLOEXEC);
  std::vector<int> ours;  // pty masters and caller ends, read here
  std::vector<pid_t> kids;
  auto watch = [&](int fd) {
    ours.push_back(fd);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
  };
  for (int i = 0; i < n; ++i) {
    int master = -1, slave = -1, caller = -1, door = -1;
    if (frameBytes > 0) {
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) break;
      caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (caller < 0 || connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) break;
      door = accept4(lsn, nullptr, nullptr, SOCK_CLOEXEC);
      if (door < 0) break;
    }
    pid_t pid = fork();
    if (pid == 0) {
      for (int fd : ours) close(fd);
      if (master >= 0) close(master);
      if (caller >= 0) close(caller);
      std::vector<char> frame(frameBytes, 'x');
      for (;;) {
        double left = double(ticks) * kMsPerDay / kTicksPerDay;
        left -= std::fmod(NowOfDayMs(), left);
        poll(nullptr, 0, int(std::ceil(left)));
        if (frameBytes == 0) continue;
        if (write(slave, frame.data(), frame.size()) < 0) {}
        if (send(door, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {}
      }
    }
    if (slave >= 0) close(slave);
    if (door >= 0) close(door);
    if (pid < 0) {
      if (master >= 0) close(master);
      if (caller >= 0) close(caller);
      break;
    }
    kids.push_back(pid);
    if (master >= 0) watch(master);
    if (caller >= 0) watch(caller);
  }
  close(lsn);
  // Reads what the processes write for ms.
  auto drain = [&](double forMs) {
    double until = NowMs() + forMs;
    epoll_event ev[64];
    for (double left; (left = until - NowMs()) > 0;) {
      int got = epoll_wait(ep, ev, 64, int(left) + 1);
      for (int i = 0; i < got; ++i) {
        char buf[4096];
        if (read(ev[i].data.fd, buf, sizeof buf) <= 0) epoll_ctl(ep, EPOLL_CTL_DEL, ev[i].data.fd, nullptr);
      }
    }
  };
  drain(1500);  // every one asleep in its rhythm
  Window w = UsageWhile(kids, [&] { drain(ms); });
  for (pid_t p : kids) kill(p, SIGKILL);
  for (pid_t p : kids) waitpid(p, nullptr, 0);
  for (int fd : ours) close(fd);
  close(ep);
  return w;
}

struct Run {
  Standin standin;
  std::vector<Caller> callers;
  std::vector<pid_t> doors;
  int ep = -1;
};

// Starts the stand-in and n callers and waits for every title screen; false when nothing came.
bool Start(const std::string& build, const std::string& work, int n, Run& r) {
  const std::string root = work + "bbs" + std::to_string(n);
  const std::string door = work + "prog/raptoets";
  if (!StartStandin(build, root, door, r.standin)) {
    std::printf("  (the stand-in did not start)\n");
    return false;
  }
  r.ep = epoll_create1(EPOLL_CLOEXEC);
  r.callers.resize(size_t(n));
  // All callers dial at once, as a busy BBS sees them: the listen queue holds them.
  for (int i = 0; i < n; ++i) {
    Caller& c = r.callers[size_t(i)];
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(r.standin.port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    c.connectAt = NowMs();
    if (connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
      close(c.fd);
      c.fd = -1;
      continue;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u32 = uint32_t(i);
    epoll_ctl(r.ep, EPOLL_CTL_ADD, c.fd, &ev);
  }
  PumpUntil(r.callers, r.ep, "RapToets 2000 V1.00", 60000);
  Pump(r.callers, r.ep, 1500);  // the menus settle
  r.doors = PidsOf(fs::canonical(door).string());
  return !r.doors.empty();
}

void Stop(Run& r) {
  for (Caller& c : r.callers)
    if (c.fd >= 0) close(c.fd);
  if (r.ep >= 0) close(r.ep);
  StopStandin(r.standin);
}

// The doors in one state, measured for ms, printed against the screen's need and the goals.
void Report(const char* state, const Window& w, double needWakeUps, double wakeGoal) {
  std::printf(" %s (%zu doors, %.1f s):\n", state, w.cpuPercent.size(), w.seconds);
  PrintAgainst("wake-ups per second", w.wakeUpsPerS, "/s", needWakeUps, "the screen needs",
               wakeGoal);
  PrintAgainst("CPU per door", w.cpuPercent, "% of a core", 0, "", 0.02);
}

constexpr double kReferenceMs = 15000;

// "what: median M, max X % of a core; all together T".
void PrintCpu(const char* what, const Window& w) {
  Stats s = StatsOf(w.cpuPercent);
  if (!s.any) {
    std::printf("  %-26s no figures\n", what);
    return;
  }
  std::printf("  %-26s median %.4g, max %.4g %% of a core; %.3f %% together; %.3g wake-ups/s\n",
              what, s.median, s.max, w.totalCpuPercent, StatsOf(w.wakeUpsPerS).median);
}

// The doors' CPU less the reference's, by median and by mean, against the goal.
void PrintOwn(const char* what, const Window& doors, const Window& ref, double goal) {
  Stats d = StatsOf(doors.cpuPercent), r = StatsOf(ref.cpuPercent);
  if (!d.any || !r.any) {
    std::printf("  %-26s no figures\n", what);
    return;
  }
  double own = d.median - r.median;
  std::printf("  %-26s median %.4g, mean %.4g %% of a core; median/goal %.2f (goal %.3g)%s\n", what,
              own, d.mean - r.mean, own / goal, goal, own <= goal ? "" : "  ABOVE");
}

void Scenario(const std::string& build, const std::string& work, int n) {
  std::printf("%d door%s at once (telnet callers through bbs_standin):\n", n, n == 1 ? "" : "s");
  Run r;
  if (!Start(build, work, n, r)) {
    Stop(r);
    return;
  }
  std::vector<double> titleMs;
  for (const Caller& c : r.callers)
    if (c.titleAt >= 0) titleMs.push_back(c.titleAt - c.connectAt);
  Stats t = StatsOf(titleMs);
  std::printf("  %-26s %zu of %d, connect to title median %.0f ms, max %.0f ms\n",
              "title screens", titleMs.size(), n, t.median, t.max);

  // The menu: its colours move on every 9 ticks (about twice a second).
  for (Caller& c : r.callers) {
    c.collectFrames = true;
    c.received = 0;
  }
  Window menu = Measure(r.callers, r.ep, r.doors, 20000);
  Report("at the menu", menu, 1000.0 / (9 * kMsPerDay / kTicksPerDay), 2.5);
  std::printf("  %-26s %.3f %% of a core; max/goal %.2f (goal 5)%s\n", "CPU of all doors",
              menu.totalCpuPercent, menu.totalCpuPercent / 5, menu.totalCpuPercent < 5 ? "" : "  ABOVE");
  std::vector<double> late;
  double bytes = 0;
  for (Caller& c : r.callers) {
    c.collectFrames = false;
    late.insert(late.end(), c.frameLateMs.begin(), c.frameLateMs.end());
    bytes += double(c.received);
  }
  Stats l = StatsOf(late);
  if (l.any) {
    std::vector<double> sorted = late;
    std::sort(sorted.begin(), sorted.end());
    double p99 = sorted[size_t(double(sorted.size() - 1) * 0.99)];
    std::printf("  %-26s %zu frames: median %.2f ms, 99%% %.2f ms, max %.2f ms after their tick;"
                " max/goal %.2f (goal 5 ms)%s\n", "menu frames", late.size(), l.median, p99, l.max,
                l.max / 5, l.max <= 5 ? "" : "  ABOVE");
  }
  std::printf("  %-26s %.0f bytes/s per caller\n", "menu output", bytes / menu.seconds / double(n));
  std::vector<double> peak;
  for (pid_t p : r.doors) peak.push_back(double(PeakKb(p)) / 1024);
  Stats pk = StatsOf(peak);
  std::printf("  %-26s median %.1f, max %.1f MB (VmHWM)\n", "peak memory per door", pk.median,
              pk.max);

  // The info screen: five seconds with nothing to draw, then the menu again. Measured from the
  // info text's arrival to the menu's first frame after it, three times.
  std::vector<double> infoWake, infoCpu;
  std::vector<Usage> start(r.doors.size());
  std::vector<double> sum(r.doors.size()), sumNs(r.doors.size()), sumS(r.doors.size());
  for (int round = 0; round < 3; ++round) {
    ForgetSeen(r.callers);
    Send(r.callers, "3");
    if (!PumpUntil(r.callers, r.ep, "Succes....", 5000)) break;
    double t0 = NowMs();
    for (size_t i = 0; i < r.doors.size(); ++i) start[i] = UsageOf(r.doors[i]);
    for (Caller& c : r.callers) c.lastAt = -1;
    Pump(r.callers, r.ep, 4800);  // the info text stands
    for (Caller& c : r.callers) c.lastAt = -1;
    // The text goes and the menu comes back: the first bytes after the five seconds.
    double until = NowMs() + 3000;
    while (NowMs() < until) {
      Pump(r.callers, r.ep, 20);
      bool all = true;
      for (const Caller& c : r.callers)
        if (c.fd >= 0 && c.lastAt < 0) all = false;
      if (all) break;
    }
    double seconds = (NowMs() - t0) / 1000;
    for (size_t i = 0; i < r.doors.size(); ++i) {
      Usage u = UsageOf(r.doors[i]);
      if (u.ns < 0 || start[i].ns < 0) continue;
      sum[i] += double(u.wakeUps - start[i].wakeUps);
      sumNs[i] += u.ns - start[i].ns;
      sumS[i] += seconds;
    }
    Pump(r.callers, r.ep, 700);  // a menu frame between
  }
  Window info;
  for (size_t i = 0; i < r.doors.size(); ++i) {
    if (sumS[i] <= 0) continue;
    info.wakeUpsPerS.push_back(sum[i] / sumS[i]);
    info.cpuPercent.push_back(100.0 * sumNs[i] / 1e9 / sumS[i]);
    info.seconds = sumS[i];
  }
  Report("on the info screen", info, 1.0 / 5, 0.5);

  // A level-1 game nobody plays: the word steps every 6 ticks (about three times a second).
  Send(r.callers, "1");
  Pump(r.callers, r.ep, 4000);  // the count-down
  for (Caller& c : r.callers) c.received = 0;
  Window game = Measure(r.callers, r.ep, r.doors, 15000);
  const double gameRate = 1000.0 / (6 * kMsPerDay / kTicksPerDay);
  Report("in an untouched level-1 game", game, gameRate, 4);
  double gameBytes = 0;
  for (const Caller& c : r.callers) gameBytes += double(c.received);
  Stop(r);

  // The same rhythms without a door: what the machine charges for the wake-ups and writes alone.
  const double menuRate = 1000.0 / (9 * kMsPerDay / kTicksPerDay);
  const size_t menuFrame = size_t(bytes / menu.seconds / double(n) / menuRate + 0.5);
  const size_t gameFrame = size_t(gameBytes / game.seconds / double(n) / gameRate + 0.5);
  std::printf(" without a door, %d process%s in the same rhythm (%.0f s each):\n", n,
              n == 1 ? "" : "es", kReferenceMs / 1000);
  Window menuBare = Reference(n, 9, 0, kReferenceMs);
  PrintCpu("waking as at the menu", menuBare);
  Window menuFrames = Reference(n, 9, menuFrame, kReferenceMs);
  PrintCpu("and writing its frames", menuFrames);
  Window gameBare = Reference(n, 6, 0, kReferenceMs);
  PrintCpu("waking as in the game", gameBare);
  Window gameFrames = Reference(n, 6, gameFrame, kReferenceMs);
  PrintCpu("and writing its frames", gameFrames);
  std::printf("  (a frame: %zu bytes at the menu, %zu in the game, to a pty and to a loopback socket)\n",
              menuFrame, gameFrame);
  std::printf(" the doors' own work (their CPU above a process writing the same frames):\n");
  PrintOwn("at the menu, per door", menu, menuFrames, 0.02);
  PrintOwn("in the game, per door", game, gameFrames, 0.02);
  double allOwn = menu.totalCpuPercent - menuFrames.totalCpuPercent;
  std::printf("  %-26s %.3f %% of a core; max/goal %.2f (goal 5)%s\n", "all doors at the menu",
              allOwn, allOwn / 5, allOwn < 5 ? "" : "  ABOVE");
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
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
  std::printf("e2e_idle: load average %s on %ld cores\n", load.c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  std::vector<int> counts = {1, 250};
  if (argc > 1) counts = {std::atoi(argv[1])};
  for (int n : counts) Scenario(build, work, n);
  fs::remove_all(work, ec);
  return 0;
}
