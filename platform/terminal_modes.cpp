// The terminal's input modes: one saved termios and the descriptor it belongs to. Restoring
// touches nothing but that, so it may run in a signal handler.
#include "platform/terminal_modes.h"
#include "platform/module_state.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace bixo::platform {

namespace {
struct TerminalModes {
  int fd = -1;        // -1: nothing saved
  termios saved{};
};
TerminalModes modes;
BIXO_PROCESS_STATE(modes);  // the sysop's terminal as it was before the door: the process's
}  // namespace

// Sets fd's modes with SIGTTOU blocked, so a door started in the background is not stopped.
int SetTerminalModes(int fd, const termios& t) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  int r = tcsetattr(fd, TCSANOW, &t);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return r;
}

// Saves fd's modes (once) and switches its input to raw.
bool SetRawInput(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  if (modes.fd < 0) {
    modes.saved = t;
    modes.fd = fd;
  }
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;   // reads never block: the wait module polls
  t.c_cc[VTIME] = 0;
  return SetTerminalModes(fd, t) == 0;
}

// Puts the saved modes back and forgets them.
void RestoreTerminalModes() {
  if (modes.fd < 0) return;
  SetTerminalModes(modes.fd, modes.saved);
  modes.fd = -1;
}

}  // namespace bixo::platform
