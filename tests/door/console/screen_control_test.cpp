// What the caller receives for colours, cursor moves and clears, and what the local screen
// does meanwhile.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "console_fixture.h"
#include <bixo/platform/files.h>
#include "platform/file_faults.h"
#include <bixo/door/sysop/status_line.h>
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"
#include <bixo/util/text_helpers.h>
#include "door/core/library_state_internal.h"
#include "door/console/screen_control_internal.h"
#include "door/core/ra_records_internal.h"

using namespace consoletest;
using namespace bixo::door::console;
namespace fs = std::filesystem;

namespace {

struct ColourCase {
  Caller caller;
  uint8_t remote, text;
  const char* sent;
};
// A colour in two hex digits, for test names.
std::string Hex(uint8_t v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

// How a row shows in a failure message.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << "colour " + std::to_string(c.remote) + "->" + std::to_string(c.text); }


class ColourSync : public ConsoleTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourSync, SendsOnlyTheChangedParts) {
  const ColourCase& c = GetParam();
  StartDoor(c.caller);
  screenControl.RemoteAttr = c.remote;
  bixo::platform::screen.TextAttr = c.text;
  SyncRemoteColor();
  EXPECT_EQ(Visible(Sent()), Visible(c.sent));
  EXPECT_EQ(screenControl.RemoteAttr, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourSync,
    ::testing::Values(ColourCase{Caller::Ansi, 0x07, 0x0E, "\x1b[1;33m"},
                      ColourCase{Caller::Ansi, 0x07, 0x1E, "\x1b[1;33;44m"},
                      ColourCase{Caller::Ansi, 0x0F, 0x07, "\x1b[0m"},
                      ColourCase{Caller::Ansi, 0x0F, 0x03, "\x1b[0;36m"},
                      ColourCase{Caller::Ansi, 0x07, 0x87, "\x1b[5m"},
                      ColourCase{Caller::Ansi, 0x8C, 0x0C, "\x1b[0;1;31m"},
                      ColourCase{Caller::Ansi, 0x07, 0x70, "\x1b[30;47m"},
                      ColourCase{Caller::Ansi, 0x0F, 0x17, "\x1b[0;44m"},   // background after a reset
                      ColourCase{Caller::Ansi, 0x1E, 0x1E, ""},
                      ColourCase{Caller::Avatar, 0x07, 0x87, "\x16\x02"},
                      ColourCase{Caller::Avatar, 0x07, 0x1E, "\x16\x01\x1e"},
                      ColourCase{Caller::Avatar, 0x07, 0x9E, "\x16\x01\x1e\x16\x02"},
                      ColourCase{Caller::Avatar, 0x87, 0x07, "\x16\x01\x07"}),
    [](const auto& info) {
      const ColourCase& c = info.param;
      return std::string(CallerName(c.caller)) + "_" + Hex(c.remote) + "_to_" + Hex(c.text);
    });

TEST_F(ConsoleTest, TextColourSendsOnceAndTakesHighNumbersAsBlink) {
  StartDoor(Caller::Ansi);
  DoorTextColor(14);
  EXPECT_EQ(Visible(Sent()), Visible("\x1b[1;33m"));
  DoorTextColor(14);
  EXPECT_EQ(Visible(Sent()), Visible("\x1b[1;33m"));
  DoorTextBackground(1);
  DoorTextColor(30);
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x9E);
  DoorLowVideo();
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x96);
  DoorHighVideo();
  EXPECT_EQ(screenControl.RemoteAttr, 0x9E);
}

TEST_F(ConsoleTest, NothingIsSentBeforeTheDoorStartsOrWhileMuted) {
  StartDoor(Caller::Ansi);
  bixo::door::core::Lib.DoorStarted = false;
  DoorTextColor(14);
  DoorGotoXY(10, 10);
  DoorClrEol();
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x0E);
  EXPECT_EQ(bixo::platform::WhereX(), 10);
  bixo::door::core::Lib.DoorStarted = true;
  bixo::door::core::Lib.RemoteMuted = true;
  DoorTextColor(12);
  DoorGotoXY(1, 1);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(screenControl.RemoteAttr, 0x07);

  // A muted plain caller gets no imitating blanks, so the local text stays and the cursor
  // goes only where it was sent.
  StartDoor(Caller::Plain);
  Write("keep this text");
  bixo::platform::GotoXY(1, 1);
  bixo::door::core::Lib.RemoteMuted = true;
  DoorGotoXY(10, 1);
  EXPECT_EQ(LocalRow(1).substr(0, 14), "keep this text");
  EXPECT_EQ(bixo::platform::WhereX(), 10);
  DoorClrEol();
  EXPECT_EQ(LocalRow(1).substr(0, 14), "keep this     ");
  EXPECT_EQ(bixo::platform::WhereX(), 10);
}

// The end position is kept apart from the target because the two can differ: targets outside the
// screen are cut, and a plain caller cannot be moved up.
struct MoveCase {
  Caller caller;
  int fromX, fromY, toX, toY;
  const char* sent;
  int endX, endY;
};
// How a row shows in a failure message.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << "move to " + std::to_string(c.toX) + "," + std::to_string(c.toY); }


class CursorMove : public ConsoleTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorMove, SendsTheShortestForm) {
  const MoveCase& c = GetParam();
  StartDoor(c.caller);
  bixo::platform::GotoXY(c.fromX, c.fromY);
  DoorGotoXY(uint8_t(c.toX), uint8_t(c.toY));
  EXPECT_EQ(Visible(Sent()), Visible(c.sent));
  EXPECT_EQ(bixo::platform::WhereX(), c.endX);
  EXPECT_EQ(bixo::platform::WhereY(), c.endY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorMove,
    ::testing::Values(
        MoveCase{Caller::Ansi, 10, 5, 10, 6, "\x1b[1B", 10, 6},
        MoveCase{Caller::Ansi, 10, 5, 10, 2, "\x1b[3A", 10, 2},
        MoveCase{Caller::Ansi, 10, 5, 1, 5, "\x1b[5H", 1, 5},      // ties with ESC [9D
        MoveCase{Caller::Ansi, 10, 5, 1, 1, "\x1b[H", 1, 1},
        MoveCase{Caller::Ansi, 10, 5, 30, 1, "\x1b[;30H", 30, 1},
        MoveCase{Caller::Ansi, 10, 5, 14, 5, "\x1b[4C", 14, 5},
        MoveCase{Caller::Ansi, 10, 5, 7, 5, "\x1b[3D", 7, 5},
        MoveCase{Caller::Ansi, 5, 20, 5, 3, "\x1b[17A", 5, 3},     // shorter than ESC [3;5H
        MoveCase{Caller::Ansi, 5, 3, 5, 20, "\x1b[17B", 5, 20},
        MoveCase{Caller::Ansi, 10, 5, 40, 12, "\x1b[12;40H", 40, 12},
        MoveCase{Caller::Ansi, 10, 5, 10, 5, "", 10, 5},
        MoveCase{Caller::Ansi, 10, 5, 200, 200, "\x1b[25;80H", 80, 25},
        MoveCase{Caller::Avatar, 10, 5, 11, 5, "\x16\x06", 11, 5},
        MoveCase{Caller::Avatar, 10, 5, 9, 5, "\x16\x05", 9, 5},
        MoveCase{Caller::Avatar, 10, 5, 10, 6, "\x16\x04", 10, 6},
        MoveCase{Caller::Avatar, 10, 5, 10, 4, "\x16\x03", 10, 4},
        MoveCase{Caller::Avatar, 10, 5, 40, 12, "\x16\x08\x0c\x28", 40, 12},
        MoveCase{Caller::Plain, 20, 5, 10, 5, "\b\b\b\b\b\b\b\b\b\b", 10, 5},
        MoveCase{Caller::Plain, 20, 5, 5, 3, "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b", 5, 5},
        MoveCase{Caller::Plain, 20, 5, 4, 7, "\r\n\r\n   ", 4, 7}),
    [](const auto& info) {
      const MoveCase& c = info.param;
      return std::string(CallerName(c.caller)) + "_" + std::to_string(c.fromX) + "_" + std::to_string(c.fromY) +
             "_to_" + std::to_string(c.toX) + "_" + std::to_string(c.toY);
    });

TEST_F(ConsoleTest, MovesStayAboveTheStatusLine) {
  StartDoor(Caller::Ansi);
  bixo::door::core::WritableExitInfo().SetStatusLinePage(1);
  EXPECT_EQ(UsableRows(), 23);
  DoorGotoXY(80, 25);
  EXPECT_EQ(Visible(Sent()), Visible("\x1b[23;80H"));
  EXPECT_EQ(bixo::platform::WhereY(), 23);
}

TEST_F(ConsoleTest, ClearScreenForEveryCaller) {
  // A plain caller is cleared too (clearing is on always), with the AVATAR codes.
  const struct {
    Caller caller;
    const char* codes;
  } cases[] = {{Caller::Ansi, ":\b \b\x1b[0;36m\x1b[2J\x1b[H"},
               {Caller::Avatar, ":\b \b\x16\x01\x03\x0c"},
               {Caller::Plain, ":\b \b\x16\x01\x03\x0c"}};
  for (const auto& c : cases) {
    StartDoor(c.caller);
    Write("junk");
    DoorTextColor(12);
    Sent().clear();
    DoorClrScr();
    EXPECT_EQ(Visible(Sent()), Visible(c.codes));
    EXPECT_EQ(bixo::platform::screen.TextAttr, 3);
    EXPECT_EQ(screenControl.RemoteAttr, 3);
    EXPECT_EQ(LocalRow(1), std::string(80, ' '));
    EXPECT_EQ(bixo::platform::CellAt(0, 0).attr, 3);
    EXPECT_EQ(bixo::platform::WhereX(), 1);
  }
}

TEST_F(ConsoleTest, ClearScreenFollowsTheCallersChoiceWhenNotAlwaysClearing) {
  StartDoor(Caller::Ansi);
  screenControl.AlwaysClear = false;
  Write("keep");
  Sent().clear();
  DoorClrScr();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(LocalRow(1).substr(0, 4), "keep");
  bixo::door::core::WritableExitInfo().SetU8(bixo::door::core::exitinfo::UserAttributes1, 0x02);  // the caller wants the screen cleared
  DoorClrScr();
  EXPECT_EQ(LocalRow(1).substr(0, 4), "    ");
  EXPECT_NE(Sent().find("\x1b[2J"), std::string::npos);

  // The wish counts only for a caller with ANSI or AVATAR graphics.
  StartDoor(Caller::Plain);
  screenControl.AlwaysClear = false;
  bixo::door::core::WritableExitInfo().SetU8(bixo::door::core::exitinfo::UserAttributes1, 0x02);
  Write("keep");
  Sent().clear();
  DoorClrScr();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(LocalRow(1).substr(0, 4), "keep");
}

TEST_F(ConsoleTest, ClearToEndOfLine) {
  StartDoor(Caller::Ansi);
  DoorClrEol();
  EXPECT_EQ(Visible(Sent()), Visible("\x1b[K"));
  StartDoor(Caller::Avatar);
  DoorClrEol();
  EXPECT_EQ(Visible(Sent()), Visible("\x16\x07"));

  StartDoor(Caller::Plain);
  bixo::platform::GotoXY(1, 3);
  Write(std::string(80, 'x'));   // the row full; the cursor wraps to row 4
  bixo::platform::GotoXY(75, 3);
  Sent().clear();
  DoorClrEol();
  EXPECT_EQ(Sent(), std::string(5, ' '));
  EXPECT_EQ(bixo::platform::WhereX(), 80);
  EXPECT_EQ(LocalRow(3), std::string(74, 'x') + std::string(6, ' '));
}

TEST_F(ConsoleTest, RepeatCharUsesTheAvatarCodeFromThreeOn) {
  StartDoor(Caller::Avatar);
  // The repeat code takes three bytes: 0x19, the character and the count, 0x28 for 40. For two
  // characters plain text is shorter.
  DoorRepeatChar('-', 2);
  EXPECT_EQ(Sent(), "--");
  Sent().clear();
  DoorRepeatChar('-', 40);
  EXPECT_EQ(Visible(Sent()), Visible("\x19-\x28"));
  EXPECT_EQ(LocalRow(1), "--" + std::string(40, '-') + std::string(38, ' '));

  StartDoor(Caller::Ansi);
  DoorRepeatChar('=', 5);
  EXPECT_EQ(Sent(), "=====");
}

TEST_F(ConsoleTest, SavedAreaComesBackWithCursorAndColour) {
  StartDoor(Caller::Ansi);
  bixo::platform::GotoXY(5, 3);
  DoorTextColor(14);
  Write("ABCDEFGH");
  bixo::platform::GotoXY(7, 4);
  SavedScreenArea block = SaveScreenArea(5, 3, 6, 2);
  ASSERT_EQ(block.size(), 8u + 2 * 6 * 2);
  EXPECT_EQ(block[0], 5);
  EXPECT_EQ(block[2], 7);
  EXPECT_EQ(block[3], 4);
  EXPECT_EQ(block[6], 0x0E);
  EXPECT_EQ(block[7], 10);
  EXPECT_EQ(block[8], 'A');
  EXPECT_EQ(block[9], 0x0E);

  bixo::platform::screen.TextAttr = 7;
  bixo::platform::ClrScr();
  screenControl.RemoteAttr = 7;
  RestoreScreenArea(block);
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(LocalRow(3).substr(4, 8), "ABCDEF  ");
  EXPECT_EQ(bixo::platform::CellAt(4, 2).attr, 0x0E);
  EXPECT_EQ(bixo::platform::WhereX(), 7);
  EXPECT_EQ(bixo::platform::WhereY(), 4);
  EXPECT_EQ(screenControl.RemoteAttr, 0x0E);

  SavedScreenArea damaged = {1, 1, 1, 1, 80, 25, 7, 10};   // header only: cells missing
  RestoreScreenArea(damaged);
  EXPECT_TRUE(damaged.empty());
}

TEST_F(ConsoleTest, WholeScreenRestoreRedrawsTheStatusLine) {
  StartDoor(Caller::Ansi);
  bixo::door::core::WritableExitInfo().SetStatusLinePage(2);
  SavedScreenArea part = SaveScreenArea(1, 1, 80, 24);
  bixo::door::core::WritableExitInfo().SetStatusLinePage(10);
  RestoreScreenArea(part);                       // not the whole screen: the status line stays
  EXPECT_EQ(bixo::door::core::WritableExitInfo().StatusLinePage(), 10);

  bixo::door::core::WritableExitInfo().SetStatusLinePage(2);
  SavedScreenArea block = SaveScreenArea(1, 1, 80, 25);
  ASSERT_EQ(block.size(), 8u + 2 * 80 * 25);
  bixo::door::core::WritableExitInfo().SetStatusLinePage(10);
  bixo::platform::ClrScr();
  RestoreScreenArea(block);
  EXPECT_EQ(bixo::door::core::WritableExitInfo().StatusLinePage(), 2);
}

class NodeMessages : public ConsoleTest {
 protected:
  void SetUp() override {
    dir_ = testenv::MakeTempDir("bixo_node_");
  }
  void TearDown() override {
    // The base class goes first, so the directory is there until its clean-up is done. remove_all
    // also takes the NODE2.RA that the last part of the test leaves behind.
    ConsoleTest::TearDown();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// A ^A waits for the caller's Enter (other keys meanwhile are read and dropped); the rest of
// the line, the lines after it and the clear come after it.
TEST_F(NodeMessages, CaretAWaitsForEnterThenShowsTheRestAndClears) {
  StartDoor(Caller::Ansi);
  auto& cfg = bixo::door::core::WritableRaConfig();
  cfg.SetU8(bixo::door::core::raconfig::MultiLine, 1);
  cfg.SetStr(bixo::door::core::raconfig::SemaphoreDir, dir_.string());
  bixo::door::core::Lib.NodeNumber = 2;
  // A line keeps its first 255 characters; ^Z ends the text.
  const std::string longLine(300, 'x');
  { std::ofstream(dir_ / "NODE2.RA") << "Hello\x01" "Bye\r\n" + longLine + "\n\x1a" "junk\r\n"; }
  bixo::platform::ScriptKeys("x\ry");
  DoorClrScr();
  EXPECT_FALSE(fs::exists(dir_ / "NODE2.RA"));
  const std::string clear = ":\b \b\x1b[0;36m\x1b[2J\x1b[H";
  EXPECT_EQ(Visible(Sent()), Visible(clear + "HelloBye\r\n" + longLine.substr(0, 255) + "\r\n" + clear));
  EXPECT_EQ(DoorReadKey(), 'y');
  EXPECT_FALSE(DoorKeyPressed());

  // Without the multi-line option there are no node messages.
  cfg.SetU8(bixo::door::core::raconfig::MultiLine, 0);
  { std::ofstream(dir_ / "NODE2.RA") << "Hello\r\n"; }
  Sent().clear();
  DoorClrScr();
  EXPECT_TRUE(fs::exists(dir_ / "NODE2.RA"));
  EXPECT_EQ(Sent().find("Hello"), std::string::npos);
}

// A caller who presses nothing at a ^A is held only as long as the guard allows: the time
// limit ends the door with "Hello" shown and "Bye" not; S at a wait stops the message, and of a
// thousand ^A only the first few wait, so the Enters typed ahead beyond them stay unread.
TEST_F(NodeMessages, WaitsAtCaretAAreBoundedAndStoppable) {
  StartDoor(Caller::Ansi);
  auto& cfg = bixo::door::core::WritableRaConfig();
  cfg.SetU8(bixo::door::core::raconfig::MultiLine, 1);
  cfg.SetStr(bixo::door::core::raconfig::SemaphoreDir, dir_.string());
  bixo::door::core::Lib.NodeNumber = 2;
  bixo::door::core::WritableExitInfo().SetTimeLeft(2);
  bixo::door::console::DoorKeyPressed();   // the guard's clock starts
  const uint32_t start = bixo::platform::BiosTicks();
  { std::ofstream(dir_ / "NODE2.RA") << "Hello\x01" "Bye\r\n"; }
  EXPECT_EQ(testenv::RunUntilHalt([] { DoorClrScr(); }), 0);
  EXPECT_LE(bixo::platform::BiosTicks() - start, 2u * 1092 + 2);
  EXPECT_NE(Sent().find("Hello"), std::string::npos) << Visible(Sent());
  EXPECT_EQ(Sent().find("Bye"), std::string::npos) << Visible(Sent());
  EXPECT_FALSE(fs::exists(dir_ / "NODE2.RA"));
  StopDoor();

  StartDoor(Caller::Ansi);
  cfg.SetU8(bixo::door::core::raconfig::MultiLine, 1);
  cfg.SetStr(bixo::door::core::raconfig::SemaphoreDir, dir_.string());
  bixo::door::core::Lib.NodeNumber = 2;
  { std::ofstream(dir_ / "NODE2.RA") << "Hello\x01" "Bye\r\nmore\r\n"; }
  bixo::platform::ScriptKeys("Sy");
  DoorClrScr();
  EXPECT_EQ(Sent().find("Bye"), std::string::npos) << Visible(Sent());
  EXPECT_EQ(Sent().find("more"), std::string::npos) << Visible(Sent());
  EXPECT_EQ(DoorReadKey(), 'y');

  std::string many;
  for (int i = 0; i < 1000; ++i) many += i % 100 == 99 ? "a\x01\r\n" : "a\x01";
  { std::ofstream(dir_ / "NODE2.RA") << many << "end\r\n"; }
  bixo::platform::ScriptKeys(std::string(100, '\r'));
  Sent().clear();
  DoorClrScr();
  EXPECT_EQ(std::count(Sent().begin(), Sent().end(), 'a'), 1000);
  EXPECT_NE(Sent().find("end"), std::string::npos) << Visible(Sent());
  int unread = 0;
  while (DoorKeyPressed()) unread += DoorReadKey() == '\r';
  EXPECT_GE(unread, 80);
}

// A message whose codes clear the screen (or try anything else): it is shown once, its clears
// only clear, the file is gone, and one clear after it ends the show.
struct MessageCase {
  Caller caller;
  std::string what;
  std::string text;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.what; }

class NodeMessageCodes : public NodeMessages, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(NodeMessageCodes, ShownOnceWhateverTheCode) {
  const MessageCase& c = GetParam();
  StartDoor(c.caller);
  auto& cfg = bixo::door::core::WritableRaConfig();
  cfg.SetU8(bixo::door::core::raconfig::MultiLine, 1);
  cfg.SetStr(bixo::door::core::raconfig::SemaphoreDir, dir_.string());
  bixo::door::core::Lib.NodeNumber = 1;
  { std::ofstream(dir_ / "NODE1.RA", std::ios::binary) << "Hoi " << c.text << " allemaal\r\n"; }
  EXPECT_EQ(testenv::RunUntilHalt([] { DoorClrScr(); }), -1);
  EXPECT_FALSE(fs::exists(dir_ / "NODE1.RA"));
  const std::string& sent = Sent();
  size_t shown = 0;
  for (size_t at = 0; (at = sent.find("allemaal", at)) != std::string::npos; ++at) ++shown;
  EXPECT_EQ(shown, 1u) << Visible(sent);
  // The clear before the message, one for each code inside it (at most three), the one after.
  const std::string clear = c.caller == Caller::Ansi ? "\x1b[2J" : "\x16\x01\x03\x0c";
  size_t clears = 0;
  for (size_t at = 0; (at = sent.find(clear, at)) != std::string::npos; ++at) ++clears;
  EXPECT_GE(clears, 2u) << Visible(sent);
  EXPECT_LE(clears, 5u) << Visible(sent);
  EXPECT_LT(sent.size(), 2000u);
}

std::vector<MessageCase> MessageCases() {
  const std::vector<std::pair<std::string, std::string>> codes = {
      {"A", "`A14:"}, {"P", "`P3:"},  {"B", "`B1:"},   {"F", "`F14:"},      {"H", "`H:"},
      {"L", "`L:"},   {"E", "`E:"},   {"S", "`S:"},    {"C", "`C:"},        {"X", "`X10:"},
      {"Y", "`Y5:"},  {"G", "`G10,5:"}, {"D", "`D45,20:"}, {"U", "`U1:"},   {"SSS", "`S:`S:`S:"},
      {"FormFeed", "\x0c"}, {"EraseDisplay", "\x1b[2J"},
      {"AvatarClearArea", std::string("\x16\x0c\x07\x05\x10", 5)},
      {"AvatarClear", "\x16\x01\x03\x0c"}};
  std::vector<MessageCase> cases;
  for (Caller caller : {Caller::Ansi, Caller::Avatar})
    for (const auto& [name, text] : codes)
      cases.push_back({caller, (caller == Caller::Ansi ? "Ansi" : "Avatar") + name, text});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Codes, NodeMessageCodes, ::testing::ValuesIn(MessageCases()),
                         [](const auto& info) { return info.param.what; });

// A message of a megabyte of repeat codes sends a bounded amount; S from the caller stops it
// at once and keys typed before it stay; a file that cannot be deleted is shown once only.
TEST_F(NodeMessages, BoundedStoppableAndNeverShownTwice) {
  StartDoor(Caller::Ansi);
  auto& cfg = bixo::door::core::WritableRaConfig();
  cfg.SetU8(bixo::door::core::raconfig::MultiLine, 1);
  cfg.SetStr(bixo::door::core::raconfig::SemaphoreDir, dir_.string());
  bixo::door::core::Lib.NodeNumber = 3;
  std::string line;
  for (int i = 0; i < 25; ++i) line += "`D45,255:";
  std::string repeats;
  while (repeats.size() < (1u << 20)) repeats += line + "\r\n";
  { std::ofstream(dir_ / "NODE3.RA", std::ios::binary) << repeats; }
  DoorClrScr();
  EXPECT_FALSE(fs::exists(dir_ / "NODE3.RA"));
  EXPECT_GT(Sent().size(), 16u * 1024);
  EXPECT_LT(Sent().size(), 40u * 1024);

  { std::ofstream(dir_ / "NODE3.RA", std::ios::binary) << repeats; }
  Sent().clear();
  bixo::platform::ScriptKeys("xSy");
  DoorClrScr();
  EXPECT_FALSE(fs::exists(dir_ / "NODE3.RA"));
  EXPECT_LT(Sent().size(), 2000u);
  EXPECT_EQ(DoorReadKey(), 'x');
  EXPECT_EQ(DoorReadKey(), 'y');
  EXPECT_FALSE(DoorKeyPressed());

  // A file that opens but does not go away (a directory this process may not write): the
  // first clear shows it and clears again, the next one only clears.
  { std::ofstream(dir_ / "NODE3.RA", std::ios::binary) << "stays\r\n"; }
  bixo::platform::RefuseDeletesOf(bixo::platform::MapPath((dir_ / "NODE3.RA").string()));
  Sent().clear();
  DoorClrScr();
  const std::string first = Sent();
  Sent().clear();
  DoorClrScr();
  bixo::platform::RefuseDeletesOf("");
  EXPECT_TRUE(fs::exists(dir_ / "NODE3.RA"));
  EXPECT_NE(first.find("stays"), std::string::npos) << Visible(first);
  EXPECT_EQ(Sent().find("stays"), std::string::npos) << Visible(Sent());
}

}  // namespace
