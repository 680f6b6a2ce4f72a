// The display on a pseudo-terminal, read back through a real terminal emulator (libvterm):
// glyphs, colours, cursor, only changed cells sent, too-small terminals, restore on close.
#include "platform/display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <bixo/platform/cp437.h>
#include "platform/screen.h"
#include "tests/support/vterm_terminal.h"

using namespace bixo::platform;

namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    Open(80, 25);
  }
  void TearDown() override {
    DisplayClose();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    emu.reset();
  }

  void Open(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    emu = std::make_unique<testsupport::VtermTerminal>(rows, cols);
  }

  // Everything the display wrote so far, also fed to the emulator.
  std::string Drain() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    emu->Feed(out);
    return out;
  }

  testsupport::TermCell CellOf(int col, int row) { return emu->At(col, row); }

  std::string RowText(int row, int cols = 80) {
    std::string s;
    for (int x = 0; x < cols; ++x) {
      uint32_t ch = CellOf(x, row).ch;
      s += static_cast<char>(ch < 0x80 ? ch : '?');
    }
    return s;
  }

  int master = -1, slave = -1;
  std::unique_ptr<testsupport::VtermTerminal> emu;
};

}  // namespace

TEST_F(DisplayTest, HeadlessWithoutATerminal) {
  DisplayClose();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(DisplayOpen(fds[1]));
  EXPECT_FALSE(DisplayActive());
  DisplayFlush();  // does nothing, harmlessly
  close(fds[0]);
  close(fds[1]);
}

TEST_F(DisplayTest, EveryGlyphAndColourReachesTheTerminal) {
  ASSERT_TRUE(DisplayOpen(slave));
  // All 256 bytes on rows 0-7, each with its own attribute (blink on for half of them).
  for (int b = 0; b < 256; ++b) {
    Cell& c = CellAt(b % 32, b / 32);
    c.ch = static_cast<uint8_t>(b);
    c.attr = static_cast<uint8_t>((b * 37 + 11) & 0xFF);
  }
  CellAt(79, 24) = Cell{0xDB, 0x1E};
  GotoXY(10, 12);
  DisplayFlush();
  Drain();
  EXPECT_TRUE(emu->altScreen);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const Cell& want = CellAt(b % 32, b / 32);
    testsupport::TermCell got = CellOf(b % 32, b / 32);
    char32_t glyph = Cp437ToUnicode(want.ch);
    EXPECT_EQ(got.ch, glyph);
    ASSERT_GE(got.fgIndex, 0);
    ASSERT_GE(got.bgIndex, 0);
    EXPECT_EQ(got.fgIndex, kAnsi[want.attr & 7] + ((want.attr & 8) ? 8 : 0));
    EXPECT_EQ(got.bgIndex, kAnsi[(want.attr >> 4) & 7]);
    EXPECT_EQ(got.blink, (want.attr & 0x80) != 0);
  }
  testsupport::TermCell corner = CellOf(79, 24);
  EXPECT_EQ(corner.ch, U'\u2588');
  EXPECT_EQ(emu->CursorCol(), 9);
  EXPECT_EQ(emu->CursorRow(), 11);
  EXPECT_TRUE(emu->cursorVisible);
}

TEST_F(DisplayTest, OnlyChangedCellsAreSent) {
  ASSERT_TRUE(DisplayOpen(slave));
  ConsoleWrite("Hello");
  DisplayFlush();
  std::string first = Drain();
  EXPECT_GT(first.size(), 2000u);  // the whole screen once
  DisplayFlush();
  EXPECT_EQ(Drain(), "");  // nothing changed, nothing sent

  CellAt(40, 20) = Cell{'Z', 0x4F};
  DisplayFlush();
  std::string second = Drain();
  EXPECT_LT(second.size(), 48u);
  EXPECT_NE(second.find('Z'), std::string::npos);
  EXPECT_EQ(CellOf(40, 20).ch, U'Z');
  EXPECT_EQ(RowText(0).substr(0, 5), "Hello");

  // Moving only the cursor sends only a cursor move.
  GotoXY(1, 2);
  DisplayFlush();
  EXPECT_EQ(Drain(), "\x1b[2;1H");
}

// A flush costs what was written since the last one, not a look at every cell: each kind of
// writer notes what it touched, and the terminal then shows it.
TEST_F(DisplayTest, AFlushLooksOnlyAtTheCellsWritten) {
  ASSERT_TRUE(DisplayOpen(slave));
  DisplayFlush();
  Drain();
  EXPECT_EQ(DisplayCellsCompared(), kScreenCols * kScreenRows);  // an unknown terminal: all
  struct {
    const char* what;
    void (*write)();
    int compared;
    int row;              // a row whose text is checked on the terminal, 0-based
    const char* text;     // its first columns
  } cases[] = {
      {"nothing", [] {}, 0, 0, "    "},
      {"a word", [] { GotoXY(3, 1); ConsoleWrite("abc"); }, 3, 0, "  abc"},
      {"two cells of a row", [] { CellAt(5, 23).ch = 'x'; CellAt(70, 23).ch = 'y'; }, 66, 23,
       "     x"},
      {"a cleared window", [] {
         GotoXY(1, 6);
         ConsoleWrite("####");
         SetWindow(1, 5, 40, 10);
         ClrScr();
         SetWindow(1, 1, kScreenCols, kScreenRows);
       }, 6 * 40, 5, "     "},
      {"a scroll", [] {
         SetWindow(1, 20, kScreenCols, 22);
         GotoXY(1, 3);
         ConsoleWrite("last\r\n");
         SetWindow(1, 1, kScreenCols, kScreenRows);
       }, 3 * kScreenCols, 20, "last"},
  };
  for (auto& c : cases) {
    c.write();
    DisplayFlush();
    Drain();
    EXPECT_EQ(DisplayCellsCompared(), c.compared) << c.what;
    EXPECT_EQ(RowText(c.row).substr(0, strlen(c.text)), c.text) << c.what;
  }
}

TEST_F(DisplayTest, ATerminalThatFellBehindGetsTheWholeScreenAgain) {
  // A terminal in non-blocking mode whose reader stops: flushes meet a full queue.
  fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  ASSERT_TRUE(DisplayOpen(slave));
  auto fill = [](int round) {
    for (int y = 0; y < kScreenRows; ++y)
      for (int x = 0; x < kScreenCols; ++x)
        CellAt(x, y) = Cell{static_cast<uint8_t>('A' + (x + y + round) % 26),
                            static_cast<uint8_t>(1 + (x + round) % 15)};
  };
  int queued = -1, round = 0;
  for (; round < 64; ++round) {
    fill(round);
    DisplayFlush();
    int now = 0;
    ioctl(master, FIONREAD, &now);
    if (now == queued) break;  // the terminal took nothing more
    queued = now;
  }
  ASSERT_LT(round, 64) << "the terminal's queue never filled";
  Drain();  // the reader catches up; the screen has not changed since the last flush
  std::atomic<bool> flushed{false};
  std::string rest;
  std::thread reader([&] {
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 200) != 1) {
        if (flushed) return;
        continue;
      }
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) rest.append(buf, static_cast<size_t>(n));
    }
  });
  DisplayFlush();
  flushed = true;
  reader.join();
  emu->Feed(rest);
  for (int y = 0; y < kScreenRows; ++y) {
    SCOPED_TRACE(y);
    for (int x = 0; x < kScreenCols; ++x)
      ASSERT_EQ(CellOf(x, y).ch, static_cast<char32_t>(CellAt(x, y).ch)) << x;
  }
  EXPECT_TRUE(DisplayActive());
}

TEST_F(DisplayTest, EveryBellWrittenRings) {
  ASSERT_TRUE(DisplayOpen(slave));
  DisplayFlush();
  Drain();
  ConsoleWrite("\a\a\a");  // three at once, as a failed write-back of the session record sends
  DisplayFlush();
  Drain();
  EXPECT_EQ(emu->bells, 3);
  DisplayFlush();
  Drain();
  EXPECT_EQ(emu->bells, 3);
  ConsoleWrite("\a");
  DisplayFlush();
  Drain();
  EXPECT_EQ(emu->bells, 4);
}

TEST_F(DisplayTest, CloseRestoresTheTerminal) {
  ASSERT_TRUE(DisplayOpen(slave));
  screen.TextAttr = 0x9C;
  ConsoleWrite("x");
  DisplayFlush();
  Drain();
  EXPECT_TRUE(emu->altScreen);
  CellAt(3, 2) = Cell{0xDB, 0x1E};
  CellAt(79, 2) = Cell{' ', 0x10};  // a blue blank is part of the picture
  DisplayClose();
  std::string tail = Drain();
  EXPECT_FALSE(emu->altScreen);
  EXPECT_TRUE(emu->cursorVisible);
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos);
  EXPECT_FALSE(DisplayActive());
  // The last screen is printed on the normal screen: rows down to the last one with something
  // on it, each line ending in plain colours; the cursor below it, where the prompt goes.
  EXPECT_EQ(RowText(0), "x" + std::string(79, ' '));
  EXPECT_EQ(CellOf(0, 0).fgIndex, 9);  // light red
  EXPECT_TRUE(CellOf(0, 0).blink);
  EXPECT_EQ(CellOf(3, 2).ch, U'\u2588');
  EXPECT_EQ(CellOf(3, 2).bgIndex, 4);
  EXPECT_EQ(CellOf(79, 2).bgIndex, 4);
  EXPECT_EQ(emu->CursorRow(), 3);
  EXPECT_EQ(emu->CursorCol(), 0);
  DisplayClose();  // twice is harmless
  EXPECT_EQ(Drain(), "");
}

// Around a program run from the door: the terminal is handed over on its normal screen with
// nothing of the door printed there, and taken back with every cell drawn again, whatever the
// program left on it.
TEST_F(DisplayTest, SuspendHandsTheTerminalOverAndResumeDrawsEverythingAgain) {
  ASSERT_TRUE(DisplayOpen(slave));
  ConsoleWrite("door screen");
  DisplayFlush();
  Drain();
  DisplaySuspend();
  EXPECT_FALSE(DisplayActive());
  EXPECT_EQ(DisplayFd(), -1);
  Drain();
  EXPECT_FALSE(emu->altScreen);
  EXPECT_TRUE(emu->cursorVisible);
  EXPECT_EQ(RowText(0).substr(0, 11), std::string(11, ' '));  // no last screen printed
  DisplayFlush();
  EXPECT_EQ(Drain(), "");  // nothing while the program has the terminal

  emu->Feed("\x1b[?1049h\x1b[2J\x1b[Hprogram output");  // what a program may leave behind
  DisplayResume();
  EXPECT_EQ(DisplayFd(), slave);
  DisplayFlush();
  Drain();
  EXPECT_TRUE(emu->altScreen);
  EXPECT_EQ(RowText(0).substr(0, 14), "door screen   ");
}

// A program that switched on mouse reporting, bracketed paste, application cursor keys and
// keypad, a bar cursor and a scrolling region leaves none of it behind once the door has the
// terminal again: the keys send what they sent before and the screen is drawn where it belongs.
TEST_F(DisplayTest, ResumePutsBackTheModesAProgramLeft) {
  ASSERT_TRUE(DisplayOpen(slave));
  ConsoleWrite("door screen");
  DisplayFlush();
  Drain();
  const std::string plainKeys = emu->InputModeProbe();
  ASSERT_EQ(plainKeys, "\x1b[A1p");
  DisplaySuspend();
  Drain();
  emu->Feed("\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[?1h\x1b=\x1b[5 q\x1b[5;10r\x1b[?6h");
  ASSERT_NE(emu->InputModeProbe(), plainKeys);
  ASSERT_EQ(emu->mouseMode, 2);
  ASSERT_EQ(emu->cursorShape, 3);
  DisplayResume();
  DisplayFlush();
  Drain();
  EXPECT_EQ(emu->InputModeProbe(), plainKeys);
  EXPECT_EQ(emu->mouseMode, 0);
  EXPECT_EQ(emu->cursorShape, 1);
  EXPECT_EQ(RowText(0).substr(0, 14), "door screen   ");
  GotoXY(1, 25);
  ConsoleWrite("bottom");
  DisplayFlush();
  Drain();
  EXPECT_EQ(RowText(24).substr(0, 6), "bottom");
}

TEST_F(DisplayTest, LargerTerminalShowsTheScreenTopLeft) {
  TearDown();
  master = slave = -1;
  Open(100, 30);
  ASSERT_TRUE(DisplayOpen(slave));
  ConsoleWrite("top left");
  CellAt(79, 24).ch = 'E';
  DisplayFlush();
  Drain();
  EXPECT_EQ(RowText(0, 100).substr(0, 8), "top left");
  EXPECT_EQ(CellOf(79, 24).ch, U'E');
  EXPECT_TRUE(CellOf(80, 24).blank);
  EXPECT_TRUE(CellOf(0, 25).blank);
}

TEST_F(DisplayTest, SmallTerminalGetsAMessageUntilItGrows) {
  TearDown();
  master = slave = -1;
  Open(60, 20);
  ASSERT_TRUE(DisplayOpen(slave));
  ConsoleWrite("the screen");
  DisplayFlush();
  Drain();
  EXPECT_NE(RowText(0, 60).find("too small"), std::string::npos);
  EXPECT_EQ(RowText(0, 60).find("the screen"), std::string::npos);
  DisplayFlush();
  EXPECT_EQ(Drain(), "");  // the message is not repeated

  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  emu->Resize(25, 80);
  raise(SIGWINCH);
  DisplayFlush();
  Drain();
  EXPECT_EQ(RowText(0).substr(0, 10), "the screen");
  EXPECT_EQ(RowText(0).find("too small"), std::string::npos);
}

// ---- the real program in a real terminal (tmux at 80 x 25) -----------------------------------

#include <sys/wait.h>

#include "tests/platform/probe_program.h"
#include "tests/support/tmux_session.h"

TEST(DisplayInTerminal, GlyphsAndColoursAsTheSysopSeesThem) {
  std::string report = probe::ReportPath("display");
  tmuxtest::Session s;
  ASSERT_TRUE(tmuxtest::Start(s, tmuxtest::Quoted(probe::ProbePath()) + " display " + tmuxtest::Quoted(report)));
  ASSERT_TRUE(tmuxtest::WaitForText(s, "PROBE READY display"));
  EXPECT_EQ(tmuxtest::Query(s, "#{pane_width}x#{pane_height}"), "80x25");
  EXPECT_EQ(tmuxtest::Query(s, "#{cursor_x},#{cursor_y}"), "4,13");
  auto rows = tmuxtest::ParseStyled(tmuxtest::CaptureWithEscapes(s));
  ASSERT_GE(rows.size(), 25u);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto& row = rows[b / 32];
    ASSERT_GT(row.size(), static_cast<size_t>(b % 32));
    const tmuxtest::StyledCell& got = row[b % 32];
    uint8_t attr = static_cast<uint8_t>((b * 37 + 11) & 0xFF);  // as the probe draws them
    EXPECT_EQ(got.glyph, Cp437ToUtf8(static_cast<uint8_t>(b)));
    EXPECT_EQ(got.fg, kAnsi[attr & 7] + ((attr & 8) ? 8 : 0));
    EXPECT_EQ(got.bg, kAnsi[(attr >> 4) & 7]);
    EXPECT_EQ(got.blink, (attr & 0x80) != 0);
  }
  // The rest of the screen: blanks in white on blue, the message in yellow on black.
  ASSERT_GE(rows[20].size(), 80u);
  EXPECT_EQ(rows[20][79].bg, 4);
  ASSERT_GE(rows[11].size(), 5u);
  EXPECT_EQ(rows[11][0].glyph, "P");
  EXPECT_EQ(rows[11][0].fg, 11);
  EXPECT_EQ(rows[11][0].bg, 0);

  tmuxtest::SendKeys(s, "x");
  int status = -1;
  ASSERT_TRUE(tmuxtest::WaitForExit(s, 10000, &status));
  EXPECT_EQ(status, 0);
  std::remove(report.c_str());
}
