// The program's pty is read here in slices of at most the wait asked for; the screen is a
// libvterm terminal, whose answers (a cursor position report) go back to the program.
#include "tests/support/pty_screen.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/crowd.h"

namespace testsupport {

// Starts the program with the pty's slave as its terminal.
bool PtyScreen::Start(const tools::DoorLaunch& launch) {
  if (!tools::OpenConsolePty(pty)) return false;
  pid = tools::SpawnDoor(launch, pty);
  return pid > 0;
}

// One read of what arrived, the replies written back, the program's end looked at.
void PtyScreen::Pump(int ms) {
  pollfd p{pty.master, POLLIN, 0};
  if (pty.master >= 0 && poll(&p, 1, ms) > 0) {
    char buf[8192];
    ssize_t got = read(pty.master, buf, sizeof buf);
    if (got > 0) screen.Feed(std::string_view(buf, size_t(got)));
  }
  if (!screen.replies.empty()) {
    Type(screen.replies);
    screen.replies.clear();
  }
  int st;
  if (!ended && pid > 0 && waitpid(pid, &st, WNOHANG) == pid) ended = true;
  if (also) also();
}

// Pumps in slices of 20 ms until the condition holds or the time is up.
bool PtyScreen::WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  const uint64_t until = SteadyMs() + uint64_t(timeoutMs);
  while (!cond()) {
    if (SteadyMs() >= until) return false;
    Pump(20);
  }
  return true;
}

// Writes the keys to the master, as typed on the program's terminal.
void PtyScreen::Type(std::string_view keys) {
  if (pty.master < 0) return;
  ssize_t ignored = write(pty.master, keys.data(), keys.size());
  (void)ignored;
}

// A program that outlived its test is killed and reaped.
PtyScreen::~PtyScreen() {
  if (pid > 0 && !ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  tools::CloseConsolePty(pty);
}

}  // namespace testsupport
