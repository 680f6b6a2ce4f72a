// The output channel: centring, stop keys, the poll after each unit, writes from inside a
// unit, std::cout and std::cin on the channel, the input line.
#include <iostream>

#include "console_fixture.h"
#include "tests/support/case_names.h"
#include "door/console/key_input_internal.h"
#include "door/console/output_channel_internal.h"

using namespace consoletest;
using namespace bixo::door::console;
using namespace std::string_literals;

namespace {

struct CentreCase {
  const char* name;
  std::string text;
  int column;
};
// How a row shows in a failure message.
void PrintTo(const CentreCase& c, std::ostream* os) { *os << Visible(c.text); }


class Centring : public ConsoleTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(Centring, ColumnOfTheVisibleText) {
  StartDoor(Caller::Ansi);
  EXPECT_EQ(CentringColumn(GetParam().text), GetParam().column) << Visible(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Centring,
    ::testing::Values(CentreCase{"LineEndIsNoText", "`C:0123456789\r\n", 36},
                      CentreCase{"LowerCaseCode", "`c:0123456789", 36},
                      CentreCase{"ColourCodeTakesNoRoom", "`C:`3:Hello World", 36},
                      CentreCase{"FirstLineOnly", "`C:Hello World\r\nsecond line", 36},
                      CentreCase{"FullWidth", "`C:" + std::string(80, 'x'), 1},
                      CentreCase{"WiderThanTheScreen", "`C:" + std::string(81, 'x'), 1},
                      CentreCase{"OneShort", "`C:" + std::string(79, 'x'), 2},
                      CentreCase{"NoText", "`C:", 41},
                      CentreCase{"NoBacktick", "C:0123456789", 0},
                      CentreCase{"NotAtTheStart", " `C:0123456789", 0}),
    testenv::ByName());

TEST_F(ConsoleTest, CentredWriteMovesTheCursorFirst) {
  StartDoor(Caller::Ansi);
  bixo::platform::GotoXY(1, 5);
  Write("`C:0123456789\r\n");
  EXPECT_EQ(Visible(Sent().substr(0, 5)), Visible("\x1b[35C"));
  EXPECT_EQ(bixo::platform::CellAt(35, 4).ch, '0');   // the code is taken out, the text starts at 36
  output.BacktickCodes = false;
  bixo::platform::GotoXY(1, 7);
  Sent().clear();
  Write("`C:0123456789");
  EXPECT_EQ(Sent(), "`C:0123456789");
}

TEST_F(ConsoleTest, StopKeysAreExactAndStopAfterTheCurrentByte) {
  StartDoor(Caller::Ansi);
  SetStopKeys("S");
  bixo::platform::ScriptKeys("s");
  Write("abcdef");
  EXPECT_EQ(Sent(), "abcdef");                 // "s" is no stop key, and it is lost
  EXPECT_TRUE(keys.LocalKeyRing.Empty());
  EXPECT_EQ(output.StopKeys, "S");

  Sent().clear();
  bixo::platform::ScriptKeys("S");
  Write("ghijkl");
  EXPECT_EQ(Sent(), "g");
  EXPECT_EQ(output.StopKeys, "\0S"s);
  Write("more");
  EXPECT_EQ(Sent(), "g");
  EXPECT_TRUE(StopKeyHit());
  EXPECT_EQ(WaitStopKey(), 'S');
  EXPECT_EQ(output.StopKeys, "");
  Write("on");
  EXPECT_EQ(Sent(), "gon");
}

TEST_F(ConsoleTest, StopKeyHitPutsTheKeyBackAndDropsOthers) {
  StartDoor(Caller::Ansi);
  output.StopKeys = "Pp";
  bixo::platform::ScriptKeys("x");
  EXPECT_FALSE(StopKeyHit());
  EXPECT_TRUE(keys.LocalKeyRing.Empty());
  bixo::platform::ScriptKeys("\0Hp"s);
  EXPECT_FALSE(StopKeyHit());                  // the extended key is read whole and dropped
  EXPECT_TRUE(StopKeyHit());
  EXPECT_EQ(DoorReadKey(), 'p');               // still there for the caller of StopKeyHit
  output.StopKeys.clear();
  EXPECT_FALSE(StopKeyHit());
  bixo::platform::ScriptKeys("q");
  EXPECT_TRUE(StopKeyHit());                   // without stop keys any key counts
  EXPECT_EQ(DoorReadKey(), 'q');
}

TEST_F(ConsoleTest, AnEmptyWriteStillPollsTheKeys) {
  StartDoor(Caller::Ansi);
  bixo::platform::ScriptKeys("k");
  Write("");
  EXPECT_EQ(keys.LocalKeyRing.Pending(), 1);
}

void WriteFromHotKey() { Write("[hot]"); }

TEST_F(ConsoleTest, AWriteFromInsideAUnitGoesFirstAndTheUnitGoesOnUnharmed) {
  StartDoor(Caller::Ansi);
  keys.HotKeyTable[45] = WriteFromHotKey;      // Alt-X
  output.StopKeys = "Q";                       // each byte polls the keys
  bixo::platform::ScriptKeys("\0-"s);
  Write("abc");
  EXPECT_EQ(Sent(), "[hot]abc");
  EXPECT_EQ(LocalRow(1).substr(0, 8), "[hot]abc");
}

void CoutFromHotKey() { std::cout << "[hot]"; }

TEST_F(ConsoleTest, StdCoutReachesTheChannelAndSurvivesReentry) {
  StartDoor(Caller::Ansi);
  std::cout << "Score " << 42;
  EXPECT_EQ(Sent(), "Score 42");
  keys.HotKeyTable[45] = CoutFromHotKey;
  output.StopKeys = "Q";
  bixo::platform::ScriptKeys("\0-"s);
  Sent().clear();
  std::cout << "abc";
  EXPECT_EQ(Sent(), "[hot]abc");
  std::cout << std::string(300, 'z') << std::flush;   // 128-byte units
  EXPECT_EQ(Sent(), "[hot]abc" + std::string(300, 'z'));
}

TEST_F(ConsoleTest, RemovingTheChannelPutsTheStandardBuffersBack) {
  std::streambuf* out = std::cout.rdbuf();
  std::streambuf* in = std::cin.rdbuf();
  StartDoor(Caller::Ansi);
  EXPECT_NE(std::cout.rdbuf(), out);
  InstallDoorOutput();                         // a second call does nothing
  RemoveDoorOutput();
  EXPECT_EQ(std::cout.rdbuf(), out);
  EXPECT_EQ(std::cin.rdbuf(), in);
  EXPECT_FALSE(output.installed);
}

TEST_F(ConsoleTest, LongWritesGoOutInPiecesOfTheUnitSize) {
  StartDoor(Caller::Ansi);
  // The second 128-byte piece starts with the centring code, so it is a unit of its own and
  // is centred: three visible characters from column 40.
  Write(std::string(128, 'a') + "`C:abc");
  EXPECT_EQ(Visible(Sent()), Visible(std::string(128, 'a') + "\x1b[9Dabc"));
}

TEST_F(ConsoleTest, InputLineEditsEchoesAndStopsAt126) {
  StartDoor(Caller::Ansi);
  bixo::platform::ScriptKeys("ab`c\b\x01\0Hd\x1b\r"s);
  EXPECT_EQ(ReadLn(), "ab`d");
  // The doubled backtick of the echo comes out as one.
  EXPECT_EQ(Visible(Sent()), Visible("ab`c\b \bd\r\n"));

  bixo::platform::ScriptKeys(std::string(130, 'x') + "\r");
  EXPECT_EQ(ReadLn(), std::string(126, 'x'));

  bixo::platform::ScriptKeys("\b\bok\r");
  Sent().clear();
  EXPECT_EQ(ReadLn(), "ok");
  EXPECT_EQ(Sent(), "ok\r\n");                 // nothing to rub out on an empty line
}

TEST_F(ConsoleTest, StdCinReadsLinesFromTheKeys) {
  StartDoor(Caller::Ansi);
  bixo::platform::ScriptKeys("hello world\r42\r");
  std::string s;
  std::getline(std::cin, s);
  EXPECT_EQ(s, "hello world");
  int n = 0;
  std::cin >> n;
  EXPECT_EQ(n, 42);
}

TEST_F(ConsoleTest, BeforeInstallationWritesGoToTheLocalScreenOnly) {
  StartDoor(Caller::Ansi);
  RemoveDoorOutput();
  Write("\x1b[1mloc");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(bixo::platform::CellAt(0, 0).ch, 0x1b);  // drawn as it is, no ANSI stage
}

}  // namespace
