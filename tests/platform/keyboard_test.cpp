// The translation of terminal bytes into BIOS key codes, and the keyboard on a real
// pseudo-terminal (raw mode, Ctrl-C as a byte, the ESC hold, modes restored).
#include "platform/clock_internal.h"
#include "platform/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"

using namespace bixo::platform;

namespace {

// Keys written as text: "a" for an ordinary key, "0:72" for an extended one.
std::string Show(const BiosKey& k) {
  if (k.ascii != 0) return std::string(1, static_cast<char>(k.ascii));
  return "0:" + std::to_string(k.scan);
}

// Everything the decoder makes of bytes, with or without the final flush.
std::vector<std::string> Decode(std::string_view bytes, bool flush = false) {
  KeyDecoder d;
  d.Feed(bytes);
  if (flush) d.FlushPending();
  std::vector<std::string> out;
  BiosKey k;
  while (d.Next(k)) out.push_back(Show(k));
  return out;
}

using Keys = std::vector<std::string>;

}  // namespace

TEST(KeyDecoder, TranslatesTheSequencesOfCommonTerminals) {
  struct Case {
    const char* bytes;
    const char* key;
  };
  const Case cases[] = {
      // Cursor keys, CSI and SS3 (application mode) forms.
      {"\x1b[A", "0:72"}, {"\x1b[B", "0:80"}, {"\x1b[D", "0:75"}, {"\x1b[C", "0:77"},
      {"\x1bOA", "0:72"}, {"\x1bOB", "0:80"}, {"\x1bOD", "0:75"}, {"\x1bOC", "0:77"},
      // Home and End in every form.
      {"\x1b[1~", "0:71"}, {"\x1b[7~", "0:71"}, {"\x1b[H", "0:71"}, {"\x1bOH", "0:71"},
      {"\x1b[4~", "0:79"}, {"\x1b[8~", "0:79"}, {"\x1b[F", "0:79"}, {"\x1bOF", "0:79"},
      // Ins, Del, PgUp, PgDn.
      {"\x1b[2~", "0:82"}, {"\x1b[3~", "0:83"}, {"\x1b[5~", "0:73"}, {"\x1b[6~", "0:81"},
      // F1-F10: SS3 (xterm, tmux), ESC [ n ~ (screen, rxvt, xterm), Linux console.
      {"\x1bOP", "0:59"}, {"\x1bOQ", "0:60"}, {"\x1bOR", "0:61"}, {"\x1bOS", "0:62"},
      {"\x1b[11~", "0:59"}, {"\x1b[12~", "0:60"}, {"\x1b[13~", "0:61"}, {"\x1b[14~", "0:62"},
      {"\x1b[15~", "0:63"}, {"\x1b[17~", "0:64"}, {"\x1b[18~", "0:65"}, {"\x1b[19~", "0:66"},
      {"\x1b[20~", "0:67"}, {"\x1b[21~", "0:68"},
      {"\x1b[[A", "0:59"}, {"\x1b[[B", "0:60"}, {"\x1b[[C", "0:61"}, {"\x1b[[D", "0:62"},
      {"\x1b[[E", "0:63"},
      // Alt-F1..Alt-F10 with the xterm modifier.
      {"\x1b[1;3P", "0:104"}, {"\x1b[1;3Q", "0:105"}, {"\x1b[1;3R", "0:106"}, {"\x1b[1;3S", "0:107"},
      {"\x1b[15;3~", "0:108"}, {"\x1b[17;3~", "0:109"}, {"\x1b[18;3~", "0:110"},
      {"\x1b[19;3~", "0:111"}, {"\x1b[20;3~", "0:112"}, {"\x1b[21;3~", "0:113"},
      // Shift and Ctrl forms the PC has codes for.
      {"\x1b[1;2P", "0:84"}, {"\x1b[21;5~", "0:103"}, {"\x1b[1;5D", "0:115"}, {"\x1b[1;5C", "0:116"},
      {"\x1b[1;2A", "0:72"}, {"\x1b[1;3A", "0:152"}, {"\x1b[5;5~", "0:132"}, {"\x1bOd", "0:115"},
      {"\x1b[23~", "0:133"}, {"\x1b[24~", "0:134"},
      // Shift-Tab.
      {"\x1b[Z", "0:15"},
      // Alt + letter: the PC Alt scan codes, either case.
      {"\x1bq", "0:16"}, {"\x1bp", "0:25"}, {"\x1b" "a", "0:30"}, {"\x1bl", "0:38"},
      {"\x1bz", "0:44"}, {"\x1bm", "0:50"}, {"\x1bX", "0:45"}, {"\x1bj", "0:36"},
      {"\x1b" "1", "0:120"}, {"\x1b" "0", "0:129"},
      // Plain keys.
      {"\r", "\r"}, {"\x7f", "\b"}, {"\b", "\b"}, {"\x03", "\x03"}, {"\t", "\t"},
      {"\x1bOM", "\r"},
      // UTF-8 typed on the sysop's terminal becomes code page 437.
      {"\xc3\xa9", "\x82"}, {"\xc3\xab", "\x89"}, {"\xe2\x96\x88", "\xdb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), Keys{c.key}) << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
  EXPECT_EQ(Decode(std::string_view("\0", 1)), Keys{"0:3"});
}

TEST(KeyDecoder, UnknownOrBrokenInputIsDroppedAndDecodingGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
  };
  const Case cases[] = {
      {"unknown CSI final", "\x1b[E" "x", {"x"}},
      {"unknown tilde number", "\x1b[99~y", {"y"}},
      {"private CSI", "\x1b[?1;2c" "z", {"z"}},
      {"unknown SS3", "\x1bOx" "a", {"a"}},
      {"unknown Linux F-key", "\x1b[[Z" "b", {"b"}},
      {"Alt with punctuation", "\x1b." "c", {"c"}},
      {"sequence cut by a new one", "\x1b[1\x1b[A", {"0:72"}},
      {"sequence cut by a control", "\x1b[1\r", {"\r"}},
      {"overlong CSI", "\x1b[" + std::string(40, '1') + "~d", {"d"}},
      {"huge parameter", "\x1b[99999999999~e", {"e"}},
      {"stray continuation byte", "\x80" "f", {"f"}},
      {"broken UTF-8", "\xc3g", {"g"}},
      {"UTF-8 without a CP437 glyph", "\xe2\x82\xacu", {"u"}},
      {"ESC ESC is ESC, then the sequence", "\x1b\x1b[B", {"\x1b", "0:80"}},
      {"ESC before a control key", "\x1b\x03\x1b\r", {"\x1b", "\x03", "\x1b", "\r"}},
      {"keys in a row", "a\x1b[Ab\x1bOPc", {"a", "0:72", "b", "0:59", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoder, HeldBytesWaitForMoreOrForTheFlush) {
  struct Case {
    const char* name;
    const char* bytes;
    Keys held;     // keys before the flush
    Keys flushed;  // keys after it
  };
  const Case cases[] = {
      {"lone ESC", "\x1b", {}, {"\x1b"}},
      {"ESC O alone is Alt-O", "\x1bO", {}, {"0:24"}},
      {"half a CSI is dropped", "\x1b[1;", {}, {}},
      {"keys before a held ESC", "ab\x1b", {"a", "b"}, {"a", "b", "\x1b"}},
      {"half a UTF-8 character", "x\xe2\x96", {"x"}, {"x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes, false), c.held) << c.name;
    EXPECT_EQ(Decode(c.bytes, true), c.flushed) << c.name;
  }
  // A sequence split across two reads is put together.
  KeyDecoder d;
  BiosKey k;
  d.Feed("\x1b[1");
  EXPECT_FALSE(d.Next(k));
  d.Feed("5;3~");
  ASSERT_TRUE(d.Next(k));
  EXPECT_EQ(Show(k), "0:108");
  EXPECT_FALSE(d.Next(k));
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEndOfProgram();
    ClearKeyboard();
    DateTime t;
    UseFakeClock(t);
  }
  void TearDown() override {
    KeyboardClose();
    ClearKeyboard();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    UseRealClock();
  }
  void OpenPty() {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  }
  int master = -1, slave = -1;
};

TEST_F(KeyboardTest, ScriptedKeysComeOutAsBiosCodes) {
  ScriptKeys("a\0H\0;\r");
  std::vector<std::string> got;
  while (BiosKeyAvailable()) got.push_back(Show(BiosReadKey()));
  EXPECT_EQ(got, (Keys{"a", "0:72", "0:59", "\r"}));
  ScriptKeys("x");
  ClearKeyboard();
  EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(KeyboardTest, HeadlessWithoutATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(KeyboardOpen(fds[0]));
  EXPECT_EQ(KeyboardFd(), -1);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(KeyboardTest, RawModeOnThePtyAndRestoredOnClose) {
  OpenPty();
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(KeyboardOpen(slave));
  EXPECT_EQ(KeyboardFd(), slave);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);

  // Ctrl-C is a key, Enter is CR, a cursor key is decoded.
  ASSERT_EQ(write(master, "\x03\r\x1b[A", 5), 5);
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) got.push_back(Show(BiosReadKey()));
  EXPECT_EQ(got, (Keys{"\x03", "\r", "0:72"}));

  KeyboardClose();
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(KeyboardFd(), -1);
}

// Around a program run from the door: the terminal goes back to its own modes and is not read
// (what is typed is the program's), then raw again, with keys typed afterwards read as before.
TEST_F(KeyboardTest, SuspendGivesTheTerminalItsModesAndResumeReadsItAgain) {
  OpenPty();
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(KeyboardOpen(slave));
  KeyboardSuspend();
  termios own{};
  ASSERT_EQ(tcgetattr(slave, &own), 0);
  EXPECT_EQ(own.c_lflag, before.c_lflag);
  EXPECT_EQ(KeyboardFd(), -1);
  ASSERT_EQ(write(master, "ls\n", 3), 3);
  EXPECT_FALSE(BiosKeyAvailable());
  char buf[16];
  ASSERT_EQ(read(slave, buf, sizeof buf), 3);  // the program's line, not the door's keys

  KeyboardResume();
  EXPECT_EQ(KeyboardFd(), slave);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  ASSERT_EQ(write(master, "q", 1), 1);
  EXPECT_EQ(Show(BiosReadKey()), "q");
  KeyboardClose();
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(KeyboardTest, LoneEscBecomesAKeyWhenNothingFollows) {
  OpenPty();
  ASSERT_TRUE(KeyboardOpen(slave));
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  EXPECT_FALSE(BiosKeyAvailable());  // held: a sequence may follow
  AdvanceFakeClock(1);               // one tick later nothing came
  ASSERT_TRUE(BiosKeyAvailable());
  EXPECT_EQ(Show(BiosReadKey()), "\x1b");
}

TEST_F(KeyboardTest, TerminalThatGoesAwayEndsReading) {
  OpenPty();
  ASSERT_TRUE(KeyboardOpen(slave));
  close(master);
  master = -1;
  EXPECT_FALSE(BiosKeyAvailable());
  EXPECT_EQ(KeyboardFd(), -1);
}

// ---- the keys tmux really sends ------------------------------------------------------------

#include "tests/platform/probe_program.h"
#include "tests/support/tmux_session.h"

TEST(KeyboardInTerminal, KeysThatTmuxSendsBecomeBiosCodes) {
  std::string report = probe::ReportPath("keys");
  tmuxtest::Session s;
  ASSERT_TRUE(tmuxtest::Start(s, tmuxtest::Quoted(probe::ProbePath()) + " keys " + tmuxtest::Quoted(report)));
  ASSERT_TRUE(tmuxtest::WaitForText(s, "PROBE READY keys"));
  struct Case {
    const char* tmuxKey;  // a tmux key name, or literal text when it starts with '='
    const char* shown;    // what the probe shows for the key
  };
  const Case cases[] = {
      {"Up", "0:72"},     {"Down", "0:80"},    {"Left", "0:75"},   {"Right", "0:77"},
      {"Home", "0:71"},   {"End", "0:79"},     {"PPage", "0:73"},  {"NPage", "0:81"},
      {"IC", "0:82"},     {"DC", "0:83"},      {"F1", "0:59"},     {"F4", "0:62"},
      {"F5", "0:63"},     {"F10", "0:68"},     {"M-F1", "0:104"},  {"M-F10", "0:113"},
      {"BTab", "0:15"},   {"M-x", "0:45"},     {"M-a", "0:30"},    {"C-c", "^3"},
      {"BSpace", "^8"},   {"Enter", "^13"},    {"Escape", "^27"},  {"=\xc3\xa9", "\xc3\xa9"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmuxKey);
    if (c.tmuxKey[0] == '=')
      tmuxtest::SendKeys(s, c.tmuxKey + 1);
    else
      tmuxtest::SendKey(s, c.tmuxKey);
    // One key at a time: a lone ESC must not run into the next key.
    std::string shown = "key " + std::to_string(++n) + ": " + c.shown;
    ASSERT_TRUE(tmuxtest::WaitForText(s, shown + "\n")) << tmuxtest::Capture(s);
  }
  tmuxtest::SendKeys(s, "q");
  int status = -1;
  ASSERT_TRUE(tmuxtest::WaitForExit(s, 10000, &status));
  EXPECT_EQ(status, 0);
  std::remove(report.c_str());
}
