// A caller on a real socket line: what the caller's terminal sends comes out of the key input
// as PC keys, and what the door writes, read from the socket into a terminal emulator, is the
// local screen.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "console_fixture.h"
#include <bixo/door/console/door_delay.h>
#include <bixo/door/console/line_input.h>
#include "platform/wait.h"
#include "tests/support/loopback.h"
#include "tests/support/vterm_terminal.h"
#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"

using namespace consoletest;
using namespace bixo::door::console;
using namespace std::string_literals;

namespace {

class SocketCaller : public ConsoleTest {
 protected:
  void SetUp() override {
    StartDoor(Caller::Ansi);
    bixo::door::link::fossil.SendCharHook = nullptr;
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    setenv("BIXO_COM1", ("fd:" + std::to_string(fds_[0])).c_str(), 1);
    bixo::door::link::SetComPort(0);
    bixo::door::link::FossilInit();
    bixo::door::core::Lib.LocalMode = false;
    ASSERT_TRUE(bixo::door::link::CarrierPresent());
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    bixo::door::link::FossilDeinit();
    bixo::door::link::ResetLink();
    close(fds_[1]);
    unsetenv("BIXO_COM1");
  }
  void CallerTypes(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Everything the door has sent so far.
  std::string CallerReceives() {
    bixo::door::link::FlushTransmit();
    return testenv::ReadAvailable(fds_[1], 50);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SocketCaller, KeysFromTheLineAreTranslated) {
  CallerTypes("\x1b[A" "a\x16" "\x1b" "[Z");
  std::string got;
  for (int i = 0; i < 7; ++i) got.push_back(char(DoorReadKey()));
  EXPECT_EQ(Visible(got), Visible("\0Ha\0R\0\x0f"s));  // ESC [ Z: back tab
  CallerTypes("\x1b");                      // ESC alone: delivered after the short wait
  EXPECT_EQ(DoorReadKey(), 0x1b);
}

// A paste of 1,500 keys: the ring takes 250, the rest waits in the kernel. While the ring is
// full the line is out of the waits (a readable line nobody reads would end every wait at
// once); as the program reads keys the line comes back and every key arrives in order.
TEST_F(SocketCaller, APasteBeyondTheRingKeepsTheLineOutOfTheWaitsUntilThereIsRoom) {
  std::string paste;
  for (int i = 0; i < 1500; ++i) paste.push_back(char('a' + i % 26));
  CallerTypes(paste);
  const int lineFd = bixo::door::link::LineFd();
  while (keys.RemoteKeyRing.Pending() < kRingLimit) DoorKeyPressed();
  int watchedWhileFull = 0;
  for (int i = 0; i < 20; ++i) {
    DoorDelay(55);
    watchedWhileFull += bixo::platform::FdWatched(lineFd);
  }
  EXPECT_EQ(watchedWhileFull, 0);
  std::string got;
  while (got.size() < paste.size()) {
    got.push_back(char(DoorReadKey()));
    if (keys.RemoteKeyRing.Pending() < kRingLimit) DoorKeyPressed();
  }
  EXPECT_EQ(got, paste);
  EXPECT_TRUE(bixo::platform::FdWatched(lineFd));
}

TEST_F(SocketCaller, TheCallersTerminalShowsTheLocalScreen) {
  testsupport::VtermTerminal caller;
  caller.cp437 = true;
  DoorClrScr();
  DoorTextColor(14);
  DoorTextBackground(1);
  DoorGotoXY(30, 3);
  Write(" RapToets ");
  DoorTextColor(7);
  DoorTextBackground(0);
  DoorGotoXY(5, 10);
  WriteLn("1. Start spel");
  DoorGotoXY(5, 11);
  Write("Keuze: ");
  CallerTypes("ja\r");
  EXPECT_EQ(ReadLn(), "ja");                // echoed to both screens
  caller.Feed(CallerReceives());
  EXPECT_EQ(testsupport::CompareWithLocalScreen(caller), "") << caller.Dump();
}

// The field editor with a real terminal's keys: cursor sequences, ^A as Ctrl-Left, DEL as
// Del; the caller's screen shows the field as the sysop's does.
TEST_F(SocketCaller, TheCallersKeysEditAField) {
  testsupport::VtermTerminal caller;
  caller.cp437 = true;
  DoorClrScr();
  DoorGotoXY(3, 4);
  Write("Line: ");
  CallerTypes("one twoo" "\x1b[D" "\x7f" "\x01" "X" "\x1b[H" "\x1b[C" "\x1b[C" "\x1b[C" "!" "\r");
  std::string text;
  uint8_t code = DoorLineInput(text, 20, KeyRange(32, 126), Keys("\r\x1b"), '_');
  EXPECT_EQ(code, 13);
  EXPECT_EQ(text, "one! Xtwo");
  caller.Feed(CallerReceives());
  EXPECT_EQ(caller.Row(3).substr(0, 28), "  Line: one! Xtwo___________");
  EXPECT_EQ(caller.CursorCol(), 12);
  EXPECT_EQ(testsupport::CompareWithLocalScreen(caller), "") << caller.Dump();
}

TEST_F(SocketCaller, ALostCarrierEndsTheDoorFromTheKeyPoll) {
  close(fds_[1]);
  fds_[1] = open("/dev/null", O_RDONLY);
  EXPECT_EQ(testenv::RunUntilHalt([] { DoorKeyPressed(); }), 0);
}

}  // namespace
