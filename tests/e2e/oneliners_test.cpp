// The oneliners door run as a BBS runs it, each caller on a socket line with a real terminal
// (libvterm): callers one after the other see each other's lines; what a hostile caller types,
// or what anyone put in the wall file, shows as plain text on the next caller's screen; twenty
// callers at once each leave a line and the wall keeps all of them whole.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/support/read_file.h"
#include "tests/e2e/door_rig.h"

namespace e2e {
namespace {

using testenv::ReadFile;

constexpr const char* kTitle = "O N E L I N E R S";
constexpr const char* kQuestion = "Een regel achterlaten? (J/N)";
constexpr const char* kGoodbye = "Druk op een toets om terug te gaan naar de BBS.";
constexpr int kWait = 20000;

tools::CallerSetup Who(const std::string& name, int node = 1) {
  tools::CallerSetup c;
  c.name = name;
  c.node = node;
  return c;
}

// The row (0-based) of the caller's screen that holds text, -1 when none does.
int RowOf(const VtermTerminal& t, const std::string& text) {
  for (int r = 0; r < t.rows(); ++r)
    if (t.RowContains(r, text)) return r;
  return -1;
}

// One caller through the whole door: the wall, "j" (yes) and the keys, the wall again, a key.
// The screen as it was at the first question is kept in before.
void LeaveALine(RemoteSession& s, const std::string& keys, std::string* before = nullptr) {
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForSameScreens([&] { return s.callerScreen.Contains(kQuestion); }, kWait))
      << s.callerScreen.Text(0, 24) << s.ScreenDiff();
  if (before) *before = s.callerScreen.Text(0, 22);
  s.Type("j");
  s.Type(keys);
  ASSERT_TRUE(s.WaitForSameScreens([&] { return s.callerScreen.Contains(kGoodbye); }, kWait))
      << s.callerScreen.Text(0, 24) << s.ScreenDiff();
  s.Type(" ");
  ASSERT_TRUE(s.WaitExit(kWait));
  EXPECT_EQ(s.exitCode(), 0);
}

TEST(Oneliners, TheSecondCallerSeesTheFirstCallersLine) {
  DoorInstall install("", "oneliners");
  {
    RemoteSession ann(install, Who("Ann Example"));
    std::string before;
    LeaveALine(ann, "First line, from Ann\r", &before);
    EXPECT_NE(before.find("De muur is leeg"), std::string::npos) << before;
    EXPECT_NE(RowOf(ann.callerScreen, "Ann Example First line, from Ann"), -1)
        << ann.callerScreen.Text(0, 24);
  }
  RemoteSession bob(install, Who("Bob Example"));
  std::string before;
  LeaveALine(bob, "And one from Bob\r", &before);
  EXPECT_NE(before.find("Ann Example First line, from Ann"), std::string::npos) << before;
  int annRow = RowOf(bob.callerScreen, "First line, from Ann");
  int bobRow = RowOf(bob.callerScreen, "And one from Bob");
  EXPECT_EQ(annRow, 2) << bob.callerScreen.Text(0, 24);
  EXPECT_EQ(bobRow, 3) << bob.callerScreen.Text(0, 24);
  std::string wall = ReadFile(install.progDir + "oneliners.dat");
  EXPECT_NE(wall.find("\tAnn Example\tFirst line, from Ann\r\n"), std::string::npos) << wall;
  EXPECT_NE(wall.find("\tBob Example\tAnd one from Bob\r\n"), std::string::npos) << wall;
  EXPECT_EQ(std::count(wall.begin(), wall.end(), '\n'), 2);
}

TEST(Oneliners, EscapeOrAnEmptyLineLeavesNothing) {
  DoorInstall install("", "oneliners");
  for (const char* keys : {"\x1b", "\r", "   \r", "typed, then\x1b"}) {
    RemoteSession s(install, Who("Ann Example"));
    LeaveALine(s, keys);
    EXPECT_FALSE(std::ifstream(install.progDir + "oneliners.dat").good()) << keys;
  }
}

// The sysop's own screen comes first, its colours and text codes at work (unlike a caller's
// line): ^FA is the caller's name. A key goes on to the wall.
TEST(Oneliners, TheSysopsScreenComesBeforeTheWall) {
  DoorInstall install("", "oneliners");
  std::ofstream(install.progDir + "ONELINER.ANS", std::ios::binary)
      << "\x1b[1;33mWelcome to the wall, \x06" "A!\x1b[0m\r\n";
  RemoteSession s(install, Who("Ann Example"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForSameScreens(
      [&] { return s.callerScreen.Contains("Druk op een toets om de muur te zien."); }, kWait))
      << s.callerScreen.Text(0, 24) << s.ScreenDiff();
  const VtermTerminal& t = s.callerScreen;
  EXPECT_TRUE(t.RowContains(0, "Welcome to the wall, Ann Example!")) << t.Text(0, 24);
  EXPECT_EQ(t.At(0, 0).attr, 14);   // yellow
  EXPECT_FALSE(t.Contains(kQuestion));
  s.Type("x");
  ASSERT_TRUE(s.WaitForSameScreens([&] { return t.Contains(kQuestion); }, kWait)) << t.Text(0, 24);
  EXPECT_TRUE(t.RowContains(0, kTitle));
  s.Type("n");
  ASSERT_TRUE(s.WaitFor([&] { return t.Contains(kGoodbye); }, kWait)) << t.Text(0, 24);
  s.Type(" ");
  ASSERT_TRUE(s.WaitExit(kWait));
  EXPECT_EQ(s.exitCode(), 0);
}

// A wall that grew to 60,000 lines (far beyond what one read takes in) is read from its end:
// the newest fifteen are shown, each whole, and the save keeps the file's newest 199 with the
// new line.
TEST(Oneliners, AWallOfAnySizeShowsAndKeepsItsNewestLines) {
  DoorInstall install("", "oneliners");
  constexpr int kLines = 60000;
  {
    std::ofstream wall(install.progDir + "oneliners.dat", std::ios::binary);
    for (int i = 1; i <= kLines; ++i) wall << "12-01-26\tOld " << i << "\tLine number " << i << "\r\n";
  }
  RemoteSession s(install, Who("Ann Example"));
  std::string before;
  LeaveALine(s, "The newest\r", &before);
  std::istringstream rows(before);
  std::vector<std::string> shown;
  for (std::string row; std::getline(rows, row);)
    if (row.find("Line number ") != std::string::npos) shown.push_back(row);
  ASSERT_EQ(shown.size(), 15u) << before;
  for (int i = 0; i < 15; ++i) {
    const int n = kLines - 14 + i;
    EXPECT_NE(shown[size_t(i)].find("Old " + std::to_string(n)), std::string::npos) << shown[size_t(i)];
    EXPECT_NE(shown[size_t(i)].find("Line number " + std::to_string(n)), std::string::npos)
        << shown[size_t(i)];
  }
  std::string expected;
  for (int i = kLines - 198; i <= kLines; ++i)
    expected += "12-01-26\tOld " + std::to_string(i) + "\tLine number " + std::to_string(i) + "\r\n";
  std::string wall = ReadFile(install.progDir + "oneliners.dat");
  ASSERT_EQ(std::count(wall.begin(), wall.end(), '\n'), 200) << wall.substr(0, 200);
  EXPECT_EQ(wall.substr(0, expected.size()), expected);
  EXPECT_NE(wall.find("\tAnn Example\tThe newest\r\n", expected.size()), std::string::npos)
      << wall.substr(expected.size());
}

// The wall speaks what the game plays (Dutch unless RAPTOETS_LANG says otherwise), answers to
// the keys of its own question, and writes a line of 4 January in the caller's date style (the
// stand-in's callers read DD-MM-YY), without the year.
struct SpeechCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  const char* question;
  const char* yes;
  const char* goodbye;
};
void PrintTo(const SpeechCase& c, std::ostream* os) { *os << c.name; }

class WallSpeech : public ::testing::TestWithParam<SpeechCase> {};

TEST_P(WallSpeech, TheGamesLanguageAndTheCallersDateStyle) {
  const SpeechCase& c = GetParam();
  DoorInstall install("", "oneliners");
  std::ofstream(install.progDir + "oneliners.dat", std::ios::binary)
      << "01-04-27\tAnn Example\tHappy new year\r\n";
  RemoteSession s(install, Who("Bob Example"), "utf8", c.env);
  ASSERT_TRUE(s.started());
  const VtermTerminal& t = s.callerScreen;
  ASSERT_TRUE(s.WaitForSameScreens([&] { return t.Contains(c.question); }, kWait)) << t.Text(0, 24);
  EXPECT_TRUE(t.RowContains(2, "04-01  Ann Example Happy new year")) << t.Row(2);
  s.Type(std::string(c.yes) + "And hers\r");
  ASSERT_TRUE(s.WaitForSameScreens([&] { return t.Contains(c.goodbye); }, kWait)) << t.Text(0, 24);
  EXPECT_NE(RowOf(t, "Bob Example And hers"), -1) << t.Text(0, 24);
  s.Type(" ");
  ASSERT_TRUE(s.WaitExit(kWait));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WallSpeech,
    ::testing::Values(SpeechCase{"DutchByDefault", {}, kQuestion, "j", kGoodbye},
                      SpeechCase{"EnglishBySetting", {{"RAPTOETS_LANG", "en"}},
                                 "Leave a line? (Y/N)", "y",
                                 "Press any key to go back to the BBS."}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the cells of columns [from, to) of a row all have the colours of the reference cell.
::testing::AssertionResult SameColours(const VtermTerminal& t, int row, int from, int to,
                                       const testsupport::TermCell& ref) {
  for (int c = from; c < to; ++c) {
    testsupport::TermCell cell = t.At(c, row);
    if (cell.attr != ref.attr)
      return ::testing::AssertionFailure() << "column " << c << " of row " << row << " recoloured";
  }
  return ::testing::AssertionSuccess();
}

// A caller types a screen clear, backtick colour codes and a ^F code; a line in the file that
// no door wrote holds raw ANSI, AVATAR and text codes. The next caller's screen keeps its title
// and shows both lines as plain characters in the wall's colours.
TEST(Oneliners, ControlCodesFromOneCallerNeverActOnTheNext) {
  DoorInstall install("", "oneliners");
  {
    RemoteSession eve(install, Who("Eve Example"));
    LeaveALine(eve, "Hi \x1b[2J`4red `0\x06" "A bye\r");
  }
  std::string wall = ReadFile(install.progDir + "oneliners.dat");
  EXPECT_NE(wall.find("\tEve Example\tHi 4red 0A bye\r\n"), std::string::npos) << wall;
  // Written by hand (or by anything else) straight into the file.
  std::ofstream(install.progDir + "oneliners.dat", std::ios::binary | std::ios::app)
      << "12-22-26\tMal`4\x06" "A\tX\x1b[2J\x1b[41m`1blue\x06" "A\x0b" "Zend\x16\x01\x4f\x0c\x07\r\n";

  RemoteSession next(install, Who("Bob Example"));
  std::string before;
  LeaveALine(next, "\x1b", &before);
  const VtermTerminal& t = next.callerScreen;
  EXPECT_TRUE(t.RowContains(0, kTitle)) << t.Text(0, 24);
  int eveRow = RowOf(t, "Eve Example Hi 4red 0A bye");
  int malRow = RowOf(t, "Mal'4?A     X?[2J?[41m'1blue?A?Zend??O??");
  ASSERT_EQ(eveRow, 2) << t.Text(0, 24);
  ASSERT_EQ(malRow, 3) << t.Text(0, 24);
  // The name nowhere expanded into the caller's own.
  EXPECT_EQ(RowOf(t, "Bob Example"), -1) << t.Text(0, 24);
  const testsupport::TermCell textColour = t.At(19, eveRow);
  EXPECT_TRUE(SameColours(t, eveRow, 19, 19 + 14, textColour));
  EXPECT_TRUE(SameColours(t, malRow, 19, 19 + 28, textColour));
  EXPECT_TRUE(SameColours(t, malRow, 7, 7 + 7, t.At(7, eveRow)));
  EXPECT_EQ(t.At(60, malRow).attr, t.At(0, 0).attr);   // no red background after the line
  // The only clears the caller got are the door's own (DoorClrScr's colour, clear, home).
  const std::string& got = next.callerBytes;
  const std::string own = "\x1b[0;36m\x1b[2J\x1b[H";
  for (size_t at = got.find("\x1b[2J"); at != std::string::npos; at = got.find("\x1b[2J", at + 1))
    EXPECT_TRUE(at >= 7 && got.compare(at - 7, own.size(), own) == 0) << "a clear at byte " << at;
}

TEST(Oneliners, TwentyCallersAtOnceAllKeepTheirLinesWhole) {
  constexpr int kCallers = 20;
  DoorInstall install("", "oneliners");
  std::vector<std::unique_ptr<RemoteSession>> sessions;
  auto textOf = [](int i) {
    std::string t = "Caller " + std::to_string(i) + " was here ";
    while (t.size() < 60) t += char('a' + (i + int(t.size())) % 26);
    return t;
  };
  for (int i = 1; i <= kCallers; ++i) {
    sessions.push_back(std::make_unique<RemoteSession>(
        install, Who("Caller " + std::to_string(i), i)));
    ASSERT_TRUE(sessions.back()->started());
  }
  std::vector<int> stage(kCallers, 0);
  const uint64_t until = NowMs() + 120000;
  for (;;) {
    bool all = true;
    for (int i = 0; i < kCallers; ++i) {
      RemoteSession& s = *sessions[size_t(i)];
      s.Pump(1);
      switch (stage[size_t(i)]) {
        case 0:
          if (s.callerScreen.Contains(kQuestion)) {
            s.Type("j" + textOf(i + 1) + "\r");
            stage[size_t(i)] = 1;
          }
          break;
        case 1:
          if (s.callerScreen.Contains(kGoodbye)) {
            s.Type(" ");
            stage[size_t(i)] = 2;
          }
          break;
        case 2:
          if (s.exited()) stage[size_t(i)] = 3;
          break;
      }
      all = all && stage[size_t(i)] == 3;
    }
    if (all || NowMs() >= until) break;
  }
  for (int i = 0; i < kCallers; ++i) {
    const RemoteSession& s = *sessions[size_t(i)];
    EXPECT_EQ(stage[size_t(i)], 3) << "caller " << i + 1 << ":\n" << s.callerScreen.Text(0, 24);
    EXPECT_EQ(s.exitCode(), 0) << "caller " << i + 1;
  }
  std::string wall = ReadFile(install.progDir + "oneliners.dat");
  std::set<std::string> lines;
  size_t start = 0;
  while (start < wall.size()) {
    size_t end = wall.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "unended line: " << wall.substr(start);
    lines.insert(wall.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(lines.size(), size_t(kCallers)) << wall;
  for (int i = 1; i <= kCallers; ++i) {
    bool found = false;
    for (const std::string& l : lines) {
      size_t tab = l.find('\t');
      if (tab == std::string::npos) continue;
      found = found || l.substr(tab) == "\tCaller " + std::to_string(i) + "\t" + textOf(i);
    }
    EXPECT_TRUE(found) << "caller " << i << " missing or broken:\n" << wall;
  }
}

}  // namespace
}  // namespace e2e
