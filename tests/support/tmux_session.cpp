// Driving tmux: every call is one tmux client run against the session's private socket, with
// its output collected through a pipe. Polls sleep briefly between captures, bounded by the
// caller's timeout.
#include "tests/support/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace tmuxtest {

namespace {

// With the process id in the names Start makes, this keeps the sockets and configurations of
// sessions in one process apart; atomic, so threads can draw numbers together.
std::atomic<int> counter{0};

// Runs tmux with args on the session's socket; its standard output, and its exit status.
std::string RunTmux(const Session& s, const std::vector<std::string>& args, int* status = nullptr) {
  std::vector<std::string> argv = {"tmux", "-S", s.socket, "-f", s.config};
  argv.insert(argv.end(), args.begin(), args.end());
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // Both pipe ends go once standard output is redirected: a copy of the write end passed on to
    // the tmux server would keep the parent's read from seeing the end.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execvp("tmux", cargs.data());
    // _exit leaves out the parent's exit handlers and the buffered output copied by fork; 127 is
    // the shell's code for a command not found.
    _exit(127);
  }
  // The parent's own write end has to be closed, or the read below would never return 0.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int st = 0;
  // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
  // exit.
  waitpid(pid, &st, 0);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Removes one trailing newline.
std::string Chomp(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Applies one SGR parameter list to a cell's rendition.
void ApplySgr(const std::string& params, StyledCell& r) {
  std::vector<int> p;
  int v = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      // An empty parameter counts as 0: "1;;31" gives 1, 0, 31, and an empty list gives a single
      // 0, which resets everything.
      p.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  p.push_back(any ? v : 0);
  for (size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0) {
      r.fg = r.bg = -1;
      r.bold = r.blink = false;
    } else if (n == 1) {
      r.bold = true;
    } else if (n == 22) {
      r.bold = false;
    } else if (n == 5) {
      r.blink = true;
    } else if (n == 25) {
      r.blink = false;
    } else if (n >= 30 && n <= 37) {
      r.fg = n - 30;
    } else if (n == 39) {
      r.fg = -1;
    } else if (n >= 40 && n <= 47) {
      r.bg = n - 40;
    } else if (n == 49) {
      r.bg = -1;
    } else if (n >= 90 && n <= 97) {
      r.fg = n - 90 + 8;
    } else if (n >= 100 && n <= 107) {
      r.bg = n - 100 + 8;
    } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (n == 38 ? r.fg : r.bg) = p[i + 2];
      // 38;5;12 sets the foreground to 12; skipping both operands keeps the 5 from being taken as
      // blink.
      i += 2;
    }
  }
}

}  // namespace

Session::~Session() { Kill(*this); }

// Single quotes around the path, each quote in it closed, escaped and reopened.
std::string Quoted(const std::string& path) {
  std::string out = "'";
  // For example, it's becomes 'it'\''s'.
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Writes the private configuration and starts the server with the session.
bool Start(Session& s, const std::string& shellCommand, int cols, int rows) {
  // A session still held here is ended first, as its paths are about to be overwritten.
  Kill(s);
  std::string base = testenv::TempRoot() + "/bixo-tmux-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  s.socket = base + ".sock";
  s.config = base + ".conf";
  {
    // The block closes the stream, so the settings are in the file before tmux reads them.
    std::ofstream conf(s.config);
    // remain-on-exit keeps a dead pane for WaitForExit to query, and status off leaves every row
    // to the program.
    conf << "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g default-shell /bin/sh\n"
            "set -g history-limit 0\n"
            "set -sg escape-time 0\n";
  }
  int status = 0;
  RunTmux(s, {"new-session", "-d", "-s", s.target, "-x", std::to_string(cols), "-y", std::to_string(rows),
              shellCommand},
          &status);
  // Stays false on failure, and Kill then removes the files without asking a server to end.
  s.started = status == 0;
  return s.started;
}

void SendKeys(const Session& s, const std::string& text) {
  // Without -l tmux would look the text up as a key name, so "Enter" would press the key.
  RunTmux(s, {"send-keys", "-t", s.target, "-l", text});
}

void SendKey(const Session& s, const std::string& keyName) {
  RunTmux(s, {"send-keys", "-t", s.target, keyName});
}

std::string Capture(const Session& s) { return Chomp(RunTmux(s, {"capture-pane", "-p", "-t", s.target})); }

std::string CaptureWithEscapes(const Session& s) {
  return Chomp(RunTmux(s, {"capture-pane", "-p", "-e", "-N", "-t", s.target}));
}

// The rendition carries over from one row to the next, as tmux writes it.
std::vector<std::vector<StyledCell>> ParseStyled(const std::string& captured) {
  std::vector<std::vector<StyledCell>> rows(1);
  StyledCell r;
  size_t i = 0;
  while (i < captured.size()) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
      // Looks for the final byte, 0x40 to 0x7E; only m changes the rendition, other sequences are
      // dropped. An unfinished one puts i past the end and stops the loop.
      size_t j = i + 2;
      while (j < captured.size() && !(captured[j] >= 0x40 && captured[j] <= 0x7E)) ++j;
      if (j < captured.size() && captured[j] == 'm') ApplySgr(captured.substr(i + 2, j - i - 2), r);
      i = j + 1;
    } else {
      // The lead byte gives the UTF-8 length: 0xE2 takes 3 bytes, and they make one cell.
      size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      StyledCell cell = r;
      cell.glyph = captured.substr(i, len);
      rows.back().push_back(cell);
      i += len;
    }
  }
  return rows;
}

std::string Query(const Session& s, const std::string& format) {
  return Chomp(RunTmux(s, {"display-message", "-p", "-t", s.target, format}));
}

bool WaitForText(const Session& s, const std::string& text, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // The pane is looked at before the clock, so a timeout of 0 still gets one try.
    if (Capture(s).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool WaitForExit(const Session& s, int timeoutMs, int* status) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (Query(s, "#{pane_dead}") == "1") {
      if (status) *status = std::atoi(Query(s, "#{pane_dead_status}").c_str());
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Kill(Session& s) {
  // An empty socket means never started or already killed, so repeated calls do nothing.
  if (s.socket.empty()) return;
  if (s.started) RunTmux(s, {"kill-server"});
  std::remove(s.socket.c_str());
  std::remove(s.config.c_str());
  s.socket.clear();
  s.started = false;
}

}  // namespace tmuxtest
