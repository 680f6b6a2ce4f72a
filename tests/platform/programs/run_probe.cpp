// A program for the tests of programs run from the door: it records what it was given, then
// does what it is told. Nothing comes from its arguments (they are what it records); the report
// file is $PROBE_REPORT and the actions are $PROBE_DO, separated by commas:
//   exit:N           end with exit code N (the default is 0)
//   poke:OFF:BYTE    write one byte at offset OFF of ./EXITINFO.BBS
//   peek:OFF:LEN     report "peek OFF" and LEN bytes of ./EXITINFO.BBS from offset OFF
//   run:PROGRAM      run PROGRAM (no arguments) with everything inherited, wait for it
//   sleep:MS         sleep MS milliseconds
//   scribble         clear its terminal (standard output) and write "PROBE WAS HERE" on it
//   wait             wait for a signal; SIGTERM is reported as "got SIGTERM" and ends the probe
//   stubborn         ignore SIGTERM and SIGHUP, then wait for ever
//   waitline         wait until the line BIXO_COM1 names (fd:N) reports the other side gone,
//                    then "line gone"
// The report: "argc N", "arg I VALUE" per argument, "cwd DIR", "tty0 NAME" (or "-"), "pid P",
// "pgrp G", "sid S", "fg F" (the foreground group of descriptor 0, -1 when none), "ctty 0|1",
// "fd N TARGET" per open descriptor, "env NAME=VALUE" per variable, then "ready"; actions add
// their own lines and the probe writes "end" last when it ends by itself.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string reportPath;

void Report(const std::string& line) {
  int fd = open(reportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string l = line + "\n";
  ssize_t w = write(fd, l.data(), l.size());
  (void)w;
  close(fd);
}

void OnTerm(int) {
  Report("got SIGTERM");
  _exit(0);
}

// The descriptors open now, with what they refer to (taken before the report file is opened).
std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> out;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return out;
  int own = dirfd(d);
  std::vector<int> fds;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    int fd = atoi(e->d_name);
    if (fd != own) fds.push_back(fd);
  }
  closedir(d);
  std::sort(fds.begin(), fds.end());
  for (int fd : fds) {
    char target[512];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    out.push_back("fd " + std::to_string(fd) + " " + std::string(target, n > 0 ? size_t(n) : 0));
  }
  return out;
}

void Record(int argc, char** argv) {
  std::vector<std::string> fds = OpenDescriptors();
  Report("argc " + std::to_string(argc));
  for (int i = 0; i < argc; ++i) Report("arg " + std::to_string(i) + " " + argv[i]);
  char cwd[4096];
  Report(std::string("cwd ") + (getcwd(cwd, sizeof cwd) ? cwd : "?"));
  const char* tty = isatty(0) ? ttyname(0) : nullptr;
  Report(std::string("tty0 ") + (tty ? tty : "-"));
  Report("pid " + std::to_string(getpid()));
  Report("pgrp " + std::to_string(getpgrp()));
  Report("sid " + std::to_string(getsid(0)));
  Report("fg " + std::to_string(isatty(0) ? tcgetpgrp(0) : -1));
  int ctty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  Report(std::string("ctty ") + (ctty >= 0 ? "1" : "0"));
  if (ctty >= 0) close(ctty);
  for (const std::string& f : fds) Report(f);
  for (char** e = environ; *e; ++e) Report(std::string("env ") + *e);
  Report("ready");
}

void Poke(const std::string& offsetAndByte) {
  size_t colon = offsetAndByte.find(':');
  long off = atol(offsetAndByte.substr(0, colon).c_str());
  unsigned char byte = static_cast<unsigned char>(atoi(offsetAndByte.substr(colon + 1).c_str()));
  int fd = open("EXITINFO.BBS", O_WRONLY | O_CLOEXEC);
  if (fd < 0 || pwrite(fd, &byte, 1, off) != 1) Report("poke failed");
  if (fd >= 0) close(fd);
}

void Peek(const std::string& offsetAndLength) {
  size_t colon = offsetAndLength.find(':');
  long off = atol(offsetAndLength.substr(0, colon).c_str());
  size_t len = size_t(atol(offsetAndLength.substr(colon + 1).c_str()));
  std::string bytes(len, '\0');
  int fd = open("EXITINFO.BBS", O_RDONLY | O_CLOEXEC);
  ssize_t n = fd >= 0 ? pread(fd, bytes.data(), len, off) : -1;
  if (fd >= 0) close(fd);
  Report("peek " + std::to_string(off) + " " + bytes.substr(0, n > 0 ? size_t(n) : 0));
}

void Run(const std::string& program) {
  pid_t pid = fork();
  if (pid == 0) {
    char* args[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(program.c_str(), args);
    _exit(127);
  }
  int st = 0;
  while (pid > 0 && waitpid(pid, &st, 0) < 0) {
  }
  Report("ran " + std::to_string(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)));
}

void WaitLine(int fd) {
  for (;;) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, -1) < 0) continue;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) break;
    char buf[256];
    if (read(fd, buf, sizeof buf) <= 0) break;
  }
  Report("line gone");
}

}  // namespace

int main(int argc, char** argv) {
  const char* report = getenv("PROBE_REPORT");
  if (!report) return 2;
  reportPath = report;
  signal(SIGTERM, OnTerm);
  Record(argc, argv);
  const char* todo = getenv("PROBE_DO");
  std::string actions = todo ? todo : "";
  int code = 0;
  size_t start = 0;
  while (start < actions.size()) {
    size_t end = actions.find(',', start);
    if (end == std::string::npos) end = actions.size();
    std::string a = actions.substr(start, end - start);
    start = end + 1;
    if (a.rfind("exit:", 0) == 0) code = atoi(a.c_str() + 5);
    else if (a.rfind("poke:", 0) == 0) Poke(a.substr(5));
    else if (a.rfind("peek:", 0) == 0) Peek(a.substr(5));
    else if (a.rfind("run:", 0) == 0) Run(a.substr(4));
    else if (a == "scribble") {
      const char text[] = "\x1b[2J\x1b[HPROBE WAS HERE\r\n";
      ssize_t w = write(1, text, sizeof text - 1);
      (void)w;
    } else if (a.rfind("sleep:", 0) == 0) {
      long ms = atol(a.c_str() + 6);
      timespec t{ms / 1000, (ms % 1000) * 1000000L};
      while (nanosleep(&t, &t) != 0) {
      }
    } else if (a == "wait") pause();
    else if (a == "stubborn") {
      signal(SIGTERM, SIG_IGN);
      signal(SIGHUP, SIG_IGN);
      Report("stubborn");
      for (;;) pause();
    } else if (a == "waitline") {
      const char* com = getenv("BIXO_COM1");
      const char* colon = com ? strchr(com, ':') : nullptr;
      if (colon) WaitLine(atoi(colon + 1));
      else Report("no line");
    }
  }
  Report("end");
  return code;
}
