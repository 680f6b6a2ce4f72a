// The sysop's terminal as a mirror of the cells. State: the terminal's descriptor and size, a
// shadow of the cells the terminal shows now (invalid after open or a resize: everything is
// drawn), where the terminal's cursor and colours stand, and the bells already rung. A flush
// compares cells and shadow and sends only the differences, in one write.
#include "platform/display.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/wait.h"

namespace platform {

namespace {

struct DisplayState {
  volatile bool active = false;
  int fd = -1;
  int cols = 0, rows = 0;
  bool tooSmall = false;
  bool messageShown = false;
  bool shadowValid = false;
  Cell shadow[kScreenRows][kScreenCols];
  int termX = -1, termY = -1;       // 0-based terminal cursor; -1: not known
  int termAttr = -1;                // attribute the terminal draws in; -1: not known
  int shownX = -1, shownY = -1;     // where the visible cursor was put
  uint32_t bells = 0;
  bool hookAdded = false;
};
DisplayState disp;

constexpr int kStuckTerminalMs = 250;  // a full terminal queue waited for at most this long
constexpr char kRestore[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// PC colour number (blue = 1, red = 4) to the ANSI one (red = 1, blue = 4).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Reads the terminal's size; 80 x 25 when it does not say.
void QuerySize() {
  winsize ws{};
  if (ioctl(disp.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    disp.cols = ws.ws_col;
    disp.rows = ws.ws_row;
  } else {
    disp.cols = kScreenCols;
    disp.rows = kScreenRows;
  }
  disp.tooSmall = disp.cols < kScreenCols || disp.rows < kScreenRows;
}

// Forgets what the terminal shows: the next flush clears it and draws every cell.
void Invalidate() {
  disp.shadowValid = false;
  disp.messageShown = false;
  disp.termX = disp.termY = -1;
  disp.termAttr = -1;
  disp.shownX = disp.shownY = -1;
}

// Writes all of s to the terminal; a terminal that went away ends the display. A terminal
// that takes nothing for a while (a descriptor in non-blocking mode) gets the whole screen
// again at the next flush, as the shadow no longer says what it shows.
void WriteAll(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(disp.fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{disp.fd, POLLOUT, 0};
      if (poll(&room, 1, kStuckTerminalMs) == 1 && !(room.revents & (POLLERR | POLLHUP | POLLNVAL)))
        continue;
      Invalidate();
      return;
    } else {
      disp.active = false;
      return;
    }
  }
}

// The SGR sequence for a PC attribute: 16 colours (90-97 for bright), blink as SGR 5.
void AppendAttr(std::string& out, uint8_t attr) {
  int fg = kAnsiColor[attr & 7], bg = kAnsiColor[(attr >> 4) & 7];
  out += "\x1b[0;";
  out += std::to_string((attr & 0x08) ? 90 + fg : 30 + fg);
  out += ';';
  out += std::to_string(40 + bg);
  if (attr & 0x80) out += ";5";
  out += 'm';
}

// The cursor-position sequence for a 0-based position.
void AppendMove(std::string& out, int x, int y) {
  out += "\x1b[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
}

// The message a terminal smaller than the screen gets instead of the screen.
std::string TooSmallMessage() {
  return "\x1b[0m\x1b[?25h\x1b[2J\x1b[HThe terminal is too small: 80 x 25 needed, it has " +
         std::to_string(disp.cols) + " x " + std::to_string(disp.rows) + ".";
}

}  // namespace

// Takes over the terminal on fd: alternate screen, cleared; false when fd is no terminal.
bool DisplayOpen(int fd) {
  if (disp.active) return true;
  if (!isatty(fd)) return false;
  disp.fd = fd;
  disp.active = true;
  disp.bells = screen.bells;
  InstallWindowChangeHandler();
  QuerySize();
  Invalidate();
  const char enter[] = "\x1b[?1049h\x1b[0m\x1b[2J";
  WriteAll(enter, sizeof enter - 1);
  if (!disp.hookAdded) {
    disp.hookAdded = true;
    AddFlushHook(DisplayFlush);
  }
  return true;
}

// True while the terminal mirrors the cells.
bool DisplayActive() { return disp.active; }

// Sends the changed cells, the bell and the cursor to the terminal in one write.
void DisplayFlush() {
  if (!disp.active) return;
  if (TakeWindowChanged()) {
    int oldCols = disp.cols, oldRows = disp.rows;
    QuerySize();
    if (oldCols != disp.cols || oldRows != disp.rows) Invalidate();
  }
  std::string out;
  if (disp.tooSmall) {
    if (!disp.messageShown) {
      out = TooSmallMessage();
      disp.messageShown = true;
      disp.shadowValid = false;
      WriteAll(out.data(), out.size());
    }
    return;
  }
  bool drawn = false;
  if (!disp.shadowValid) out += "\x1b[0m\x1b[2J";
  for (int y = 0; y < kScreenRows; ++y) {
    for (int x = 0; x < kScreenCols; ++x) {
      const Cell& c = screen.cells[y][x];
      Cell& s = disp.shadow[y][x];
      if (disp.shadowValid && s.ch == c.ch && s.attr == c.attr) continue;
      if (!drawn) {
        out += "\x1b[?25l";
        drawn = true;
      }
      if (disp.termX != x || disp.termY != y) AppendMove(out, x, y);
      if (disp.termAttr != c.attr) {
        AppendAttr(out, c.attr);
        disp.termAttr = c.attr;
      }
      out += Cp437ToUtf8(c.ch);
      s = c;
      // Past the last column the terminal's cursor is in its wrap state: place it anew.
      disp.termX = x + 1 < kScreenCols ? x + 1 : -1;
      disp.termY = disp.termX < 0 ? -1 : y;
    }
  }
  disp.shadowValid = true;
  if (screen.bells != disp.bells) {
    out += '\a';
    disp.bells = screen.bells;
  }
  int cx = screen.cursorX - 1, cy = screen.cursorY - 1;
  if (drawn || cx != disp.shownX || cy != disp.shownY) {
    if (disp.termX != cx || disp.termY != cy) AppendMove(out, cx, cy);
    disp.termX = cx;
    disp.termY = cy;
    disp.shownX = cx;
    disp.shownY = cy;
  }
  if (drawn) out += "\x1b[?25h";
  if (!out.empty()) WriteAll(out.data(), out.size());
}

// Final flush, then the terminal back as it was: primary screen, colours reset, cursor shown.
void DisplayClose() {
  if (!disp.active) return;
  DisplayFlush();
  DisplayRestoreTerminal();
}

// The restore alone, with one write of fixed bytes.
void DisplayRestoreTerminal() {
  if (!disp.active) return;
  disp.active = false;
  ssize_t r = write(disp.fd, kRestore, sizeof kRestore - 1);
  (void)r;
}

}  // namespace platform
