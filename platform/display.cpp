// The sysop's terminal as a mirror of the cells. State: the terminal's descriptor and size, a
// shadow of the cells the terminal shows now (invalid after open or a resize: everything is
// drawn), where the terminal's cursor and colours stand, and the bells already rung. A flush
// compares the cells written since the last one (the screen notes them) with the shadow and
// sends only the differences, in one write; a flush with nothing written looks at no cell.
//
// The door draws on the terminal's alternate screen and prints its last screen on the normal
// one when it leaves. Drawing on the alternate screen keeps whatever the sysop had on the
// terminal out of the door's way (it clears and redraws freely, at any terminal size, through
// resizes) and gives the terminal back exactly as it was; printing the last screen afterwards,
// as plain lines like any program's output, leaves it above the shell prompt and in the
// scroll-back, messages included, whichever way the door ended. The print is built from the
// cells into a fixed buffer with no allocation, so a crash end can do it from a signal handler.
#include "platform/display.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <bixo/platform/cp437.h>
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/wait.h"
#include "platform/module_state.h"

namespace bixo::platform {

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
  int closedFd = -1;                // the terminal the screen was printed on at the end
  bool suspended = false;           // given to a program run from the door
  int compared = 0;                 // cells the last flush compared
};
DisplayState disp;
void ResetDisplayState();
BIXO_STATE_RESET(disp, ResetDisplayState);

constexpr int kStuckTerminalMs = 250;  // a full terminal queue waited for at most this long
constexpr char kRestore[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
// What a program run from the door may leave switched on, switched off: mouse reporting in
// each of its forms and encodings, focus reports, bracketed paste, application cursor keys and
// keypad, another cursor shape; and what would move the door's drawing: a scrolling region,
// origin mode, no autowrap, insert mode, a graphics character set.
constexpr char kProgramModesOff[] =
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l"
    "\x1b[?1016l\x1b[?1004l\x1b[?2004l\x1b[?1l\x1b>\x1b[0 q"
    "\x1b[r\x1b[?6l\x1b[?7h\x1b[4l\x1b(B\x0f";

// The last screen printed at the end: per cell at most an SGR of 13 bytes and 3 of UTF-8,
// per row a reset and a line end.
constexpr size_t kReprintMax = kScreenRows * (kScreenCols * 16 + 8);
char reprint[kReprintMax];
BIXO_PROCESS_STATE(reprint);  // built afresh at every end

// The bytes of one flush. Keeps its room from flush to flush, and is never destroyed: the exit
// chain's last flush may run after the program's statics are gone.
std::string* const flushOut = new std::string;
BIXO_PROCESS_STATE(flushOut);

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

// How a write to the terminal went.
enum class Sent { All, Stuck, Gone };

// Writes all bytes with nothing but write and poll (so also from a signal handler). Stuck: the
// terminal took nothing for a while (a descriptor in non-blocking mode); Gone: it went away.
Sent SendBytes(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{fd, POLLOUT, 0};
      if (poll(&room, 1, kStuckTerminalMs) == 1 && !(room.revents & (POLLERR | POLLHUP | POLLNVAL)))
        continue;
      return Sent::Stuck;
    } else {
      return Sent::Gone;
    }
  }
  return Sent::All;
}

// Writes all of s to the terminal; a terminal that went away ends the display. A stuck one
// gets the whole screen again at the next flush, as the shadow no longer says what it shows.
void WriteAll(const char* p, size_t n) {
  switch (SendBytes(disp.fd, p, n)) {
    case Sent::All: break;
    case Sent::Stuck: Invalidate(); break;
    case Sent::Gone: disp.active = false; break;
  }
}

// Appends a small non-negative number in decimal (a flush runs at every wake-up: no
// temporaries).
void AppendNumber(std::string& out, int v) {
  char digits[8];
  int n = 8;
  do {
    digits[--n] = char('0' + v % 10);  // filled from the end: appended in one piece
    v /= 10;
  } while (v > 0 && n > 0);
  out.append(digits + n, size_t(8 - n));
}

// The SGR sequence for a PC attribute: 16 colours (90-97 for bright), blink as SGR 5.
void AppendAttr(std::string& out, uint8_t attr) {
  int fg = kAnsiColor[attr & 7], bg = kAnsiColor[(attr >> 4) & 7];
  out += "\x1b[0;";
  AppendNumber(out, (attr & 0x08) ? 90 + fg : 30 + fg);
  out += ';';
  AppendNumber(out, 40 + bg);
  if (attr & 0x80) out += ";5";
  out += 'm';
}

// The cursor-position sequence for a 0-based position.
void AppendMove(std::string& out, int x, int y) {
  out += "\x1b[";
  AppendNumber(out, y + 1);
  out += ';';
  AppendNumber(out, x + 1);
  out += 'H';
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
  std::string& out = *flushOut;
  out.clear();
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
  // A terminal whose contents are not known gets every cell; otherwise only the cells written
  // since the last flush are compared with what it shows.
  const bool all = !disp.shadowValid;
  if (all) out += "\x1b[0m\x1b[2J";
  const ChangedCells& changed = screen.changed;
  disp.compared = 0;
  for (int y = 0; y < kScreenRows && (all || changed.any); ++y) {
    const int from = all ? 0 : changed.from[y], to = all ? kScreenCols : changed.to[y];
    if (from < to) disp.compared += to - from;
    for (int x = from; x < to; ++x) {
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
      AppendCp437Utf8(out, c.ch);
      s = c;
      // Past the last column the terminal's cursor is in its wrap state: place it anew.
      disp.termX = x + 1 < kScreenCols ? x + 1 : -1;
      disp.termY = disp.termX < 0 ? -1 : y;
    }
  }
  disp.shadowValid = true;
  ClearChanged();
  // Every BEL written since the last flush sounds: three in a row are three, not one.
  if (screen.bells > disp.bells) out.append(static_cast<size_t>(screen.bells - disp.bells), '\a');
  disp.bells = screen.bells;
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

// Forgets every terminal, the open one without restoring it.
void ResetDisplay() { ResetDisplayState(); }

namespace {
// No terminal, none left from before; the flush hook is added again at the next open (the
// waits' reset has dropped it).
void ResetDisplayState() { disp = DisplayState{}; }
}  // namespace

// Leaves the terminal to another program: normal screen, plain colours, cursor shown.
void DisplaySuspend() {
  if (!disp.active) return;
  disp.active = false;
  disp.suspended = true;
  WriteAll(kRestore, sizeof kRestore - 1);
}

// Takes the terminal back after a Suspend; the next flush draws the whole screen. The program
// may have left modes set that change what the keys send or how the screen draws: they go back
// to the terminal's defaults first.
void DisplayResume() {
  if (!disp.suspended) return;
  disp.suspended = false;
  WriteAll(kProgramModesOff, sizeof kProgramModesOff - 1);
  DisplayOpen(disp.fd);
}

int DisplayFd() { return disp.active ? disp.fd : -1; }

int DisplayCellsCompared() { return disp.compared; }

namespace {

// A cell that prints as nothing: a blank glyph on black, not blinking.
bool BlankCell(const Cell& c) {
  return (c.ch == ' ' || c.ch == 0 || c.ch == 0xFF) && (c.attr & 0xF0) == 0;
}

// Appends text to the print buffer (never past its end).
void Put(size_t& n, const char* text, size_t len) {
  for (size_t i = 0; i < len && n < kReprintMax; ++i) reprint[n++] = text[i];
}

// Appends a string literal without its terminating NUL.
template <size_t N>
void Put(size_t& n, const char (&literal)[N]) {
  Put(n, literal, N - 1);
}

void PutNumber(size_t& n, int v) {
  char digits[4];
  int k = 0;
  do {
    digits[k++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0 && k < 4);
  while (k > 0) Put(n, &digits[--k], 1);
}

// The cells as lines of text with their colours: trailing blanks of a row and blank rows at the
// bottom are left out; every line ends with the colours reset, so the prompt after it is plain.
size_t BuildReprint() {
  int lastRow = -1;
  int rowEnd[kScreenRows];
  for (int y = 0; y < kScreenRows; ++y) {
    int end = kScreenCols;
    while (end > 0 && BlankCell(screen.cells[y][end - 1])) --end;
    rowEnd[y] = end;
    if (end > 0) lastRow = y;
  }
  size_t n = 0;
  for (int y = 0; y <= lastRow; ++y) {
    int attr = -1;
    for (int x = 0; x < rowEnd[y]; ++x) {
      const Cell& c = screen.cells[y][x];
      if (c.attr != attr) {
        attr = c.attr;
        Put(n, "\x1b[0;");
        PutNumber(n, (attr & 0x08) ? 90 + kAnsiColor[attr & 7] : 30 + kAnsiColor[attr & 7]);
        Put(n, ";");
        PutNumber(n, 40 + kAnsiColor[(attr >> 4) & 7]);
        if (attr & 0x80) Put(n, ";5");
        Put(n, "m");
      }
      char32_t cp = c.ch ? Cp437ToUnicode(c.ch) : U' ';
      char u[3];
      if (cp < 0x80) {
        u[0] = char(cp);
        Put(n, u, 1);
      } else if (cp < 0x800) {
        u[0] = char(0xC0 | (cp >> 6));
        u[1] = char(0x80 | (cp & 0x3F));
        Put(n, u, 2);
      } else {
        u[0] = char(0xE0 | (cp >> 12));
        u[1] = char(0x80 | ((cp >> 6) & 0x3F));
        u[2] = char(0x80 | (cp & 0x3F));
        Put(n, u, 3);
      }
    }
    Put(n, "\x1b[0m\r\n");
  }
  return n;
}

}  // namespace

// The restore, then the last screen printed on the terminal's normal screen.
void DisplayRestoreTerminal() {
  if (!disp.active) return;
  disp.active = false;
  disp.closedFd = disp.fd;
  SendBytes(disp.fd, kRestore, sizeof kRestore - 1);
  SendBytes(disp.fd, reprint, BuildReprint());
}

// A line below the printed screen, on the terminal the door showed its screen on.
void DisplayReportLine(const char* text, size_t len) {
  int fd = disp.active ? disp.fd : disp.closedFd;
  if (fd < 0) return;
  SendBytes(fd, text, len);
  SendBytes(fd, "\r\n", sizeof "\r\n" - 1);
}

}  // namespace bixo::platform
