// The door in a pseudo-terminal. The stand-in keeps the master; the door's process becomes a
// session leader with the slave as its controlling terminal, so closing the master (the
// stand-in ending) hangs the console up and the door gets SIGHUP like a sysop closing the
// window. The caller's socket is the one descriptor the door inherits besides 0, 1 and 2.
#include "tools/lib/standin_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tools {

namespace {

struct RawState {
  bool saved = false;
  int fd = -1;
  termios modes{};
};
RawState raw;

// Milliseconds of the monotonic clock.
uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// A descriptor that becomes readable when pid ends (close-on-exec), or -1 on a kernel without
// pidfds; the waits below then fall back to looking every 100 ms.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return int(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Reaps pid if it has ended; true and *st then.
bool Reaped(pid_t pid, int* st, bool* gone) {
  pid_t r = waitpid(pid, st, WNOHANG);
  if (r < 0 && errno != EINTR) *gone = true;
  return r == pid;
}

// Writes all of n bytes; false when the descriptor is gone.
bool WriteFully(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace

// Opens a pty master and sizes it.
bool OpenConsolePty(ConsolePty& pty, int rows, int cols) {
  int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0) return false;
  if (grantpt(m) != 0 || unlockpt(m) != 0) {
    close(m);
    return false;
  }
  char name[128];
  if (ptsname_r(m, name, sizeof name) != 0) {
    close(m);
    return false;
  }
  winsize ws{};
  ws.ws_row = uint16_t(rows);
  ws.ws_col = uint16_t(cols);
  ioctl(m, TIOCSWINSZ, &ws);
  int hold = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (hold < 0) {
    close(m);
    return false;
  }
  pty.master = m;
  pty.slaveName = name;
  pty.slaveHold = hold;
  return true;
}

// Closes the master (hangs the console up when a door still runs on it).
void CloseConsolePty(ConsolePty& pty) {
  if (pty.slaveHold >= 0) close(pty.slaveHold);
  if (pty.master >= 0) close(pty.master);
  pty.slaveHold = -1;
  pty.master = -1;
}

// Forks and execs the door with the slave as its terminal.
pid_t SpawnDoor(const DoorLaunch& launch, const ConsolePty& pty) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe work would be strictly required; we are single-threaded.
  setsid();
  int s = open(pty.slaveName.c_str(), O_RDWR);
  if (s < 0) _exit(126);
  ioctl(s, TIOCSCTTY, 0);
  const bool stdioLine = launch.lineOnStdio && launch.lineFd >= 0;
  dup2(stdioLine ? launch.lineFd : s, 0);
  dup2(stdioLine ? launch.lineFd : s, 1);
  dup2(s, 2);
  if (s > 2) close(s);
  if (launch.lineFd >= 0) fcntl(launch.lineFd, F_SETFD, 0);  // keep it across exec
  signal(SIGPIPE, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const auto& name : launch.unset) unsetenv(name.c_str());
  for (const auto& [name, value] : launch.env) setenv(name.c_str(), value.c_str(), 1);
  if (!launch.dir.empty() && chdir(launch.dir.c_str()) != 0) _exit(126);
  std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
  for (const auto& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(launch.program.c_str(), argv.data());
  _exit(127);
}

// The shell's view of a wait status.
int ExitCodeOf(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

// Sleeps in poll on the process's pidfd until it ends or the limit passes.
bool WaitForExit(pid_t pid, int timeoutMs, int* status) {
  const uint64_t until = NowMs() + uint64_t(timeoutMs < 0 ? 0 : timeoutMs);
  const int pfd = OpenPidFd(pid);
  bool gone = false, ended = false;
  int st = 0;
  for (;;) {
    if (Reaped(pid, &st, &gone)) {
      ended = true;
      break;
    }
    const uint64_t now = NowMs();
    if (gone || now >= until) break;
    pollfd p{pfd, POLLIN, 0};
    const int left = int(until - now);
    poll(&p, pfd >= 0 ? 1 : 0, pfd >= 0 ? left : std::min(left, 100));
  }
  if (pfd >= 0) close(pfd);
  if (ended && status) *status = st;
  return ended;
}

// Copies console bytes to the watcher and the log, keys to the door, until the door ends.
int RelayConsoleUntilExit(pid_t pid, const ConsolePty& pty, const RelayOptions& o) {
  int logFd = -1;
  if (!o.logPath.empty())
    logFd = open(o.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool masterOpen = pty.master >= 0, keysOpen = o.keysFd >= 0;
  // The door's end, the console and the sysop's keys are the only things that wake us.
  const int pfd = OpenPidFd(pid);
  int status = 0;
  char buf[8192];
  bool ended = false;  // the pidfd said so (or there is none): look with waitpid
  for (;;) {
    if (ended || pfd < 0) {
      int st = 0;
      bool gone = false;
      if (Reaped(pid, &st, &gone)) {
        status = st;
        break;
      }
      if (gone) break;
    }
    pollfd fds[3];
    int n = 0, mi = -1, ki = -1;
    if (pfd >= 0) fds[n++] = {pfd, POLLIN, 0};
    if (masterOpen) { mi = n; fds[n++] = {pty.master, POLLIN, 0}; }
    if (keysOpen) { ki = n; fds[n++] = {o.keysFd, POLLIN, 0}; }
    int pr = poll(fds, nfds_t(n), pfd >= 0 ? -1 : 100);
    if (pr < 0 && errno != EINTR) break;
    if (pr <= 0) continue;
    ended = pfd >= 0 && (fds[0].revents & POLLIN);
    if (mi >= 0 && (fds[mi].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t got = read(pty.master, buf, sizeof buf);
      if (got > 0) {
        if (o.watchFd >= 0) WriteFully(o.watchFd, buf, size_t(got));
        if (logFd >= 0) WriteFully(logFd, buf, size_t(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        masterOpen = false;  // every slave closed: the door is on its way out
      }
    }
    if (ki >= 0 && (fds[ki].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t got = read(o.keysFd, buf, sizeof buf);
      if (got > 0) {
        if (masterOpen) WriteFully(pty.master, buf, size_t(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        keysOpen = false;
      }
    }
  }
  // What the door wrote last, still in the pty.
  if (masterOpen) {
    int fl = fcntl(pty.master, F_GETFL);
    fcntl(pty.master, F_SETFL, fl | O_NONBLOCK);
    for (;;) {
      ssize_t got = read(pty.master, buf, sizeof buf);
      if (got <= 0) break;
      if (o.watchFd >= 0) WriteFully(o.watchFd, buf, size_t(got));
      if (logFd >= 0) WriteFully(logFd, buf, size_t(got));
    }
    fcntl(pty.master, F_SETFL, fl);
  }
  if (logFd >= 0) close(logFd);
  if (pfd >= 0) close(pfd);
  return status;
}

// Raw mode for the sysop's keyboard, remembering the modes it had.
bool MakeTerminalRaw(int fd) {
  termios t;
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) return false;
  if (!raw.saved) {
    raw.modes = t;
    raw.fd = fd;
    raw.saved = true;
  }
  cfmakeraw(&t);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Puts the sysop's terminal back as it was; async-signal-safe.
void RestoreTerminal() {
  if (raw.saved) tcsetattr(raw.fd, TCSANOW, &raw.modes);
  raw.saved = false;
}

// utime + stime from /proc/PID/stat (fields 14 and 15, after the command in parentheses).
long CpuTicks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

}  // namespace tools
