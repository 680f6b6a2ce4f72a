// Running a program. Everything the child needs is prepared before the fork (argument and
// environment arrays, /dev/null, the descriptor plan), so that between fork and exec the child
// only makes system calls. The fork happens with every signal blocked: the child must not run
// the door's handlers (they would write into the door's wake-up pipe) before it has put the
// dispositions back to their defaults. The end of the program is waited for on a signalfd for
// SIGCHLD beside the door's end-request wake-up, so the wait sleeps until something happens.
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/terminal_modes.h"

extern char** environ;

namespace bixo::platform {

namespace {

// The environment of the program: the door's own with the run's changes applied.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    size_t eq = change.find('=');
    std::string name = change.substr(0, eq);
    if (name.empty()) continue;
    std::erase_if(env, [&](const std::string& v) {
      return v.size() > name.size() && v.compare(0, name.size(), name) == 0 && v[name.size()] == '=';
    });
    if (eq != std::string::npos) env.push_back(change);
  }
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Sends sig to the program's process group, or to the program alone before it has one.
void SignalProgram(pid_t pid, int sig) {
  if (kill(-pid, sig) != 0) kill(pid, sig);
}

// Gives the terminal's foreground to a process group; SIGTTOU held back, as the door is not
// in the foreground when it takes the terminal back.
void SetForeground(int fd, pid_t group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(fd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// What the child does with descriptors: each source goes to its target number; every other
// descriptor from 3 up is closed, but for keep (the exec-error pipe, still close-on-exec).
struct DescriptorPlan {
  std::vector<std::pair<int, int>> moves;  // {source, target}
  std::vector<int> open;                   // targets of 3 and above, sorted, plus keep
  int base = 3;                            // first number above every descriptor involved
  int maxFd = 1024;                        // for closing one by one without close_range
};

// Closes [from, to] in the child; close_range where the kernel has it.
void CloseRange(int from, int to, int maxFd) {
  if (from > to) return;
  if (syscall(SYS_close_range, unsigned(from), unsigned(to), 0u) == 0) return;
  for (int fd = from; fd <= to && fd < maxFd; ++fd) close(fd);
}

// In the child: the plan carried out; false when a descriptor could not be placed.
bool PlaceDescriptors(const DescriptorPlan& plan) {
  int temps[64];
  size_t n = std::min<size_t>(plan.moves.size(), 64);
  // Through numbers above all of them first, so that no move overwrites a later source.
  for (size_t i = 0; i < n; ++i) {
    temps[i] = fcntl(plan.moves[i].first, F_DUPFD_CLOEXEC, plan.base);
    if (temps[i] < 0) return false;
  }
  for (size_t i = 0; i < n; ++i)
    if (dup2(temps[i], plan.moves[i].second) < 0) return false;  // dup2 clears close-on-exec
  int from = 3;
  for (int keep : plan.open) {
    CloseRange(from, keep - 1, plan.maxFd);
    from = keep + 1;
  }
  CloseRange(from, ~0U >> 1, plan.maxFd);
  return true;
}

// In the child: every disposition back to its default (ignored SIGPIPE included).
void DefaultDispositions() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    sigaction(sig, &dfl, nullptr);
  }
}

}  // namespace

// Starts the program and waits for it; see the header.
ProgramResult RunProgram(const ProgramRun& run) {
  ProgramResult result;
  if (run.program.empty()) return result;

  std::vector<std::string> argStrings{run.program};
  argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
  std::vector<std::string> envStrings = ProgramEnvironment(run.env);
  std::vector<char*> argv = CStrings(argStrings), envp = CStrings(envStrings);

  int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  int errPipe[2];
  if (devNull < 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    if (devNull >= 0) close(devNull);
    return result;
  }

  DescriptorPlan plan;
  for (int i = 0; i < 3; ++i) plan.moves.push_back({run.stdFds[i] >= 0 ? run.stdFds[i] : devNull, i});
  for (const auto& [from, to] : run.inherit)
    if (from >= 0 && to >= 0) plan.moves.push_back({from, to});
  int highest = std::max({devNull, errPipe[0], errPipe[1], run.terminal});
  for (const auto& [from, to] : plan.moves) {
    highest = std::max({highest, from, to});
    if (to >= 3) plan.open.push_back(to);
  }
  plan.open.push_back(errPipe[1]);
  std::sort(plan.open.begin(), plan.open.end());
  plan.open.erase(std::unique(plan.open.begin(), plan.open.end()), plan.open.end());
  plan.base = highest + 1;
  long openMax = sysconf(_SC_OPEN_MAX);
  plan.maxFd = openMax > 0 && openMax < 65536 ? int(openMax) : 65536;

  // The terminal: its modes come back after the run; its foreground goes to the program only
  // when the door has it now.
  termios modes{};
  const bool terminal = run.terminal >= 0 && isatty(run.terminal);
  const bool modesSaved = terminal && tcgetattr(run.terminal, &modes) == 0;
  const bool foreground = terminal && tcgetpgrp(run.terminal) == getpgrp();

  sigset_t chld, all, saved, beforeFork;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  sigprocmask(SIG_BLOCK, &chld, &saved);
  int childEvents = signalfd(-1, &chld, SFD_CLOEXEC | SFD_NONBLOCK);
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &beforeFork);

  pid_t pid = childEvents >= 0 ? fork() : -1;
  if (pid == 0) {
    DefaultDispositions();
    if (foreground) {
      setpgid(0, 0);
      tcsetpgrp(run.terminal, getpid());  // every signal is blocked: no SIGTTOU stop
    } else {
      setsid();
      if (terminal) ioctl(run.terminal, TIOCSCTTY, 0);  // fails when another session has it
    }
    int err = 0;
    if (!PlaceDescriptors(plan)) {
      err = errno;
    } else {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execve(run.program.c_str(), argv.data(), envp.data());
      err = errno;
    }
    ssize_t w = write(errPipe[1], &err, sizeof err);
    (void)w;
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &beforeFork, nullptr);
  close(errPipe[1]);
  close(devNull);

  if (pid > 0) {
    if (foreground) {
      setpgid(pid, pid);  // both sides, so the group exists whichever runs first
      SetForeground(run.terminal, pid);
    }
    bool ending = false, killed = false;
    uint64_t killAtMs = 0;
    for (;;) {
      int st = 0;
      pid_t r = waitpid(pid, &st, WNOHANG | WUNTRACED);
      if (r == pid && WIFSTOPPED(st)) {
        SignalProgram(pid, SIGCONT);  // nobody here could continue it later
        continue;
      }
      if (r == pid || (r < 0 && errno != EINTR)) {
        if (r == pid) result.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        break;
      }
      pollfd fds[2] = {{childEvents, POLLIN, 0}, {ending ? -1 : SignalWakeFd(), POLLIN, 0}};
      int timeout = -1;
      if (ending && !killed) {
        uint64_t now = MonotonicMs();
        timeout = now >= killAtMs ? 0 : int(killAtMs - now);
      }
      int ready = poll(fds, 2, timeout);
      if (ready > 0 && (fds[0].revents & POLLIN)) {
        signalfd_siginfo info;
        while (read(childEvents, &info, sizeof info) > 0) {
        }
      }
      if (ready > 0 && fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
        // The wake-up stays unread: the door's next check of pending signals ends it.
        ending = true;
        result.endRequested = true;
        killAtMs = MonotonicMs() + run.graceMs;
        SignalProgram(pid, SIGTERM);
        SignalProgram(pid, SIGCONT);
      }
      if (ending && !killed && MonotonicMs() >= killAtMs) {
        SignalProgram(pid, SIGKILL);
        killed = true;
      }
    }
    // Anything the program left in its group dies with the run when it was ended. The program
    // itself is reaped: only its group is named, never a number another process may have now.
    if (result.endRequested) kill(-pid, SIGKILL);
    // Only now: the child is gone, so the pipe is closed (by the exec) or holds its errno. Read
    // earlier, a child stopped before its exec would keep the door waiting for ever.
    int err = 0;
    ssize_t got;
    do {
      got = read(errPipe[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    result.started = got == 0;
  }
  close(errPipe[0]);
  if (childEvents >= 0) close(childEvents);
  sigprocmask(SIG_SETMASK, &saved, nullptr);

  if (foreground) SetForeground(run.terminal, getpgrp());
  if (modesSaved) SetTerminalModes(run.terminal, modes);
  return result;
}

}  // namespace bixo::platform
