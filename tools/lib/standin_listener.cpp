// The listener and one caller's session. The listener process only accepts, hands out node
// numbers and prints; each session runs in a child process of its own, so a stuck caller never
// holds up another. Sessions report through one pipe to the listener (a line per write, so
// lines of different nodes never mix), which holds the lines back while a door is shown on its
// terminal and prints them when that session ends.
#include "tools/lib/standin_listener.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/bbs_files.h"
#include "tools/lib/standin_process.h"
#include "tools/lib/standin_telnet.h"

namespace tools {

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile pid_t runningDoor = 0;
volatile sig_atomic_t sessionStop = 0;  // a session told to stop while it still asks its questions
int wakePipe[2] = {-1, -1};

// Writes one report line in one write.
void Report(int fd, int node, const std::string& text) {
  std::string line = "node " + std::to_string(node) + ": " + text + "\n";
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
}

// Wakes the listener loop from a signal handler.
void Wake() {
  if (wakePipe[1] >= 0) {
    char c = 0;
    ssize_t ignored = write(wakePipe[1], &c, 1);
    (void)ignored;
  }
}

// SIGINT, SIGTERM, SIGHUP in the listener: stop taking callers, end the sessions.
void OnStop(int) {
  stopRequested = 1;
  Wake();
}
// A session ended: the loop reaps it.
void OnChild(int) { Wake(); }

// In a session: a stop or hang-up of the stand-in ends the door the way the system would.
void OnSessionSignal(int sig) {
  if (runningDoor > 0) kill(runningDoor, sig == SIGINT ? SIGTERM : sig);
  else sessionStop = 1;
  RestoreTerminal();
}

// Installs the handler of SIGINT, SIGTERM and SIGHUP (no restart: a wait sees EINTR) and the
// one of SIGCHLD (not for stopped children).
void HandleSignals(void (*onStop)(int), void (*onChild)(int)) {
  struct sigaction sa{};
  sa.sa_handler = onStop;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sa.sa_handler = onChild;
  sa.sa_flags = SA_NOCLDSTOP;
  sigaction(SIGCHLD, &sa, nullptr);
}

// The console log name of a node: "*N" becomes the node number.
std::string ReplaceNode(std::string path, int node) {
  if (size_t at = path.find("*N"); at != std::string::npos)
    path.replace(at, 2, std::to_string(node));
  return path;
}

// A listening TCP socket on bind:port whose queue holds a caller for every node and as many
// again to be told that every line is busy, so callers who all dial at once wait to be
// accepted instead of for the kernel's retries; the descriptor and the port it got, or -1.
int Listen(const std::string& bind, int port, int nodes, int* boundPort) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  if (inet_pton(AF_INET, bind.c_str(), &a.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, nodes + 128) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *boundPort = ntohs(a.sin_port);
  return fd;
}

}  // namespace

// Whether our own terminal can show the 80 x 25 console; says so when it is too small.
bool TerminalFitsConsole() {
  if (!isatty(0) || !isatty(1)) return false;
  winsize ws{};
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && (ws.ws_col < 80 || ws.ws_row < 25)) {
    std::fprintf(stderr, "bbs_standin: the sysop's view needs a terminal of 80 x 25 (this one is "
                         "%d x %d); not shown\n", ws.ws_col, ws.ws_row);
    return false;
  }
  return true;
}

// The session's own signal handling.
void HandleSessionSignals() { HandleSignals(OnSessionSignal, SIG_DFL); }

// One caller, from the first prompt to the hang-up after the door.
int ServeCaller(int fd, const SessionOptions& o, int reportFd) {
  CallerSetup caller = o.caller;
  const int node = caller.node;
  CallerTelnet t;
  t.telnet = o.telnetLine;
  t.stop = &sessionStop;
  std::string charset = o.charset;
  bool claimed = false;  // the node's USERON.BBS record holds the caller's name
  auto leave = [&](const char* why) {
    Report(reportFd, node, why);
    if (claimed) ClearUserOn(o.root, node);
    close(fd);
    return -1;
  };
  if (o.telnetLine) SendCharacterMode(fd);
  SendText(fd, "\r\nBIXO BBS stand-in, node " + std::to_string(node) + "\r\n\r\n");
  // A line end after an answer belongs to it; with nothing asked there is none to wait for.
  const bool asks = o.askName || charset.empty();
  if (o.askName) {
    std::string name;
    for (int tries = 0; name.empty(); ++tries) {
      if (tries == 3) return leave("caller left");
      if (AskLine(fd, t, "What is your name? ", 35, o.promptIdleMs, name) != PromptResult::Ok)
        return leave("caller left");
      while (!name.empty() && name.back() == ' ') name.pop_back();
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      if (name.empty()) continue;
      caller.name = name;
      claimed = ClaimName(o.root, caller);
      if (!claimed) {
        SendText(fd, "That name is on another line already.\r\n");
        name.clear();
      }
    }
  } else if (node > 1) {
    caller.name += " " + std::to_string(node);  // one name for every caller: keep nodes apart
  }
  if (charset.empty()) {
    char key = 0;
    if (AskKey(fd, t, "Does your terminal show UTF-8 (U) or code page 437 (C)? [U] ",
               o.promptIdleMs, key) != PromptResult::Ok)
      return leave("caller left");
    charset = (key == 'c' || key == 'C') ? "cp437" : "utf8";
  }
  if (asks) SwallowLineEnd(fd, t, 300);
  Report(reportFd, node, caller.name + " connected");
  if (!LayOutNode(o.root, caller)) {
    SendText(fd, "\r\nThe BBS cannot write its files. Goodbye.\r\n");
    return leave("cannot write the node directory");
  }
  bixo::door::core::ExitInfoRecord before, after;
  bool haveBefore = ReadNodeExitInfo(o.root, node, before);
  // Today's drop file, written where those BBSes put it: in the node's directory.
  std::string dropPath, dropText;
  if (o.dropFile != DropFileStyle::Ra) {
    const bool door32 = o.dropFile == DropFileStyle::Door32;
    dropPath = NodeDir(o.root, node) + (door32 ? "DOOR32.SYS" : "DOOR.SYS");
    dropText = door32 ? MakeDoor32Sys(caller, fd) : MakeDoorSys(caller);
    if (!WriteFileBytes(dropPath, dropText.data(), dropText.size())) {
      SendText(fd, "\r\nThe BBS cannot write its files. Goodbye.\r\n");
      return leave("cannot write the drop file");
    }
  }

  ConsolePty pty;
  if (!OpenConsolePty(pty)) return leave("no pseudo-terminal");
  DoorLaunch launch;
  launch.program = o.door;
  launch.dir = NodeDir(o.root, node);
  launch.lineFd = fd;
  std::string port = std::to_string(caller.comPort);
  launch.unset = {"BIXOOPT", "bixoopt", "BIXO_CONSOLE"};
  for (int n = 1; n <= 9; ++n) launch.unset.push_back("BIXO_COM" + std::to_string(n));
  const std::string handed = (o.telnetLine ? "telnet:" : "fd:") + std::to_string(fd);
  switch (o.dropFile) {
    case DropFileStyle::Ra:
      launch.env = {{"RA", SystemDir(o.root)}, {"BIXO_COM" + port, handed}};
      break;
    case DropFileStyle::Door32:
      // The line comes from the file (comm type 2: telnet); a raw one must be named.
      launch.unset.push_back("RA");
      if (!o.telnetLine) launch.env = {{"BIXO_COM1", handed}};
      launch.args = {dropPath};
      break;
    case DropFileStyle::DoorSys:
      launch.unset.push_back("RA");
      launch.env = {{"BIXO_COM" + port, "stdio"}, {"BIXO_CONSOLE", pty.slaveName}};
      launch.lineOnStdio = true;
      launch.args = {dropPath};
      break;
  }
  launch.unset.push_back("BIXO_DROPFILE");
  launch.env.push_back({"BIXO_CHARSET", charset});
  if (!getenv("TERM")) launch.env.push_back({"TERM", "xterm-256color"});
  if (o.watchFd >= 0) MakeTerminalRaw(o.keysFd >= 0 ? o.keysFd : o.watchFd);
  pid_t pid = SpawnDoor(launch, pty);
  if (pid < 0) {
    RestoreTerminal();
    CloseConsolePty(pty);
    return leave("cannot start the door");
  }
  runningDoor = pid;
  if (sessionStop) kill(pid, SIGTERM);  // told to stop between the questions and the start
  RelayOptions relay;
  relay.watchFd = o.watchFd;
  relay.keysFd = o.keysFd;
  relay.logPath = ReplaceNode(o.consoleLog, node);
  int status = RelayConsoleUntilExit(pid, pty, relay);
  runningDoor = 0;
  RestoreTerminal();
  CloseConsolePty(pty);
  const int code = ExitCodeOf(status);
  Report(reportFd, node, "exit code " + std::to_string(code));
  if (!dropPath.empty()) {
    std::string now;
    if (FILE* f = std::fopen(dropPath.c_str(), "rb")) {
      char buf[4096];
      for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) now.append(buf, got);
      std::fclose(f);
    }
    const char* name = o.dropFile == DropFileStyle::Door32 ? "DOOR32.SYS" : "DOOR.SYS";
    Report(reportFd, node, std::string(name) + (now == dropText ? " unchanged" : " changed"));
  } else if (!haveBefore || !ReadNodeExitInfo(o.root, node, after)) {
    Report(reportFd, node, "EXITINFO.BBS unreadable");
  } else {
    auto changes = ExitInfoChanges(before, after);
    if (changes.empty()) Report(reportFd, node, "EXITINFO.BBS unchanged");
    for (const auto& c : changes) Report(reportFd, node, "EXITINFO.BBS " + c);
  }
  ClearUserOn(o.root, node);
  SendText(fd, "\r\n\r\nBack at the BBS stand-in. Goodbye.\r\n");
  shutdown(fd, SHUT_RDWR);
  close(fd);
  return code;
}

// Accepts callers until stopped.
int RunListener(const ListenerOptions& o) {
  signal(SIGPIPE, SIG_IGN);
  int port = 0;
  int lfd = Listen(o.bind, o.port, o.maxNodes, &port);
  if (lfd < 0) {
    std::fprintf(stderr, "bbs_standin: cannot listen on %s:%d\n", o.bind.c_str(), o.port);
    return 1;
  }
  std::printf("listening on %d\n", port);
  std::fflush(stdout);
  const bool canWatch = o.watch && TerminalFitsConsole();

  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  // The listener drains the reports without blocking; a session's write waits for room
  // rather than lose a line.
  int reports[2];
  if (pipe2(reports, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  fcntl(reports[1], F_SETFL, fcntl(reports[1], F_GETFL) & ~O_NONBLOCK);
  HandleSignals(OnStop, OnChild);

  std::map<pid_t, int> nodeOf;       // session process -> node
  std::vector<bool> busy(size_t(o.maxNodes) + 1, false);
  pid_t watching = 0;
  std::string held, partial;         // report lines held back while a door is shown
  int onceCode = -1;
  bool accepting = true;

  auto emit = [&](const std::string& text) {
    if (watching) {
      held += text;
    } else {
      ssize_t ignored = write(1, text.data(), text.size());
      (void)ignored;
    }
  };
  auto drainReports = [&]() {
    char buf[4096];
    for (;;) {
      ssize_t got = read(reports[0], buf, sizeof buf);
      if (got <= 0) break;
      partial.append(buf, size_t(got));
    }
    size_t end = partial.rfind('\n');
    if (end != std::string::npos) {
      emit(partial.substr(0, end + 1));
      partial.erase(0, end + 1);
    }
  };
  auto reap = [&]() {
    for (;;) {
      int st = 0;
      pid_t r = waitpid(-1, &st, WNOHANG);
      if (r <= 0) break;
      drainReports();
      auto it = nodeOf.find(r);
      if (it == nodeOf.end()) continue;
      busy[size_t(it->second)] = false;
      nodeOf.erase(it);
      if (r == watching) {
        watching = 0;
        emit(held);
        held.clear();
      }
      if (o.once) onceCode = ExitCodeOf(st);
    }
  };

  while (!(stopRequested && nodeOf.empty())) {
    if (stopRequested && accepting) {
      accepting = false;
      for (auto& [pid, node] : nodeOf) kill(pid, SIGTERM);
    }
    if (o.once && onceCode >= 0 && nodeOf.empty()) break;
    pollfd fds[3] = {{wakePipe[0], POLLIN, 0}, {reports[0], POLLIN, 0}, {lfd, POLLIN, 0}};
    // Signals and ended sessions wake it through the pipe: nothing to look at in between.
    int r = poll(fds, accepting ? 3 : 2, -1);
    if (r < 0 && errno != EINTR) break;
    char drop[64];
    while (read(wakePipe[0], drop, sizeof drop) > 0) {
    }
    drainReports();
    reap();
    if (!accepting || r <= 0 || !(fds[2].revents & POLLIN)) continue;
    int cfd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (cfd < 0) continue;
    int node = 1;
    while (node <= o.maxNodes && busy[size_t(node)]) ++node;
    if (node > o.maxNodes) {
      SendText(cfd, "\r\nAll lines are busy, please call again later.\r\n");
      close(cfd);
      continue;
    }
    const bool watch = canWatch && watching == 0;
    pid_t pid = fork();
    if (pid == 0) {
      close(lfd);
      close(reports[0]);
      close(wakePipe[0]);
      close(wakePipe[1]);
      wakePipe[0] = wakePipe[1] = -1;
      HandleSessionSignals();
      SessionOptions so = o.session;
      so.caller.node = node;
      so.watchFd = watch ? 1 : -1;
      so.keysFd = watch ? 0 : -1;
      int code = ServeCaller(cfd, so, reports[1]);
      _exit(code < 0 ? 1 : code);
    }
    close(cfd);
    if (pid < 0) continue;
    busy[size_t(node)] = true;
    nodeOf[pid] = node;
    if (watch) watching = pid;
    if (o.once) accepting = false;
  }
  for (auto& [pid, node] : nodeOf) kill(pid, SIGTERM);
  while (!nodeOf.empty()) {
    int st = 0;
    pid_t r = waitpid(-1, &st, 0);
    if (r < 0) break;
    nodeOf.erase(r);
  }
  drainReports();
  emit(partial);
  close(lfd);
  if (o.once) return onceCode < 0 ? 1 : onceCode;
  return 0;
}

}  // namespace tools
