// Text of other callers against the real door: a node message holding any code that clears
// (or tries to) is shown once and goes, and the door reaches its menu; one of a megabyte sends a
// bounded part of itself; a node message and a sysop's screen whose fields hold terminal queries
// make the caller's terminal (libvterm, which answers DSR and DA) answer nothing, so no answer
// comes back as keys; and every end asked for while a node message trickles out to a slow
// reader hands the session record back within seconds.
#include <signal.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/door_rig.h"
#include "tests/support/visible.h"

namespace e2e {
namespace {

constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\nab\r\n";
constexpr int kWait = 20000;

bool MenuShown(const VtermTerminal& t) {
  return t.RowContains(20, "1. Start spel") && t.RowContains(20, "4. Stoppen");
}

tools::CallerSetup Caller(const std::string& name, bool avatar = false) {
  tools::CallerSetup c;
  c.name = name;
  c.avatar = avatar;
  return c;
}

std::string MessagePath(const DoorInstall& install) {
  return tools::SystemDir(install.root) + "NODE1.RA";
}

void PutMessage(const DoorInstall& install, const std::string& text) {
  std::ofstream(MessagePath(install), std::ios::binary) << text;
}

struct CodeCase {
  std::string name;
  std::string code;
  bool avatar;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class NodeMessageCode : public ::testing::TestWithParam<CodeCase> {};

// The message is shown at the door's first clear; the menu follows and "4" ends the door.
TEST_P(NodeMessageCode, TheDoorReachesItsMenuAndTheFileIsGone) {
  const CodeCase& c = GetParam();
  DoorInstall install(kOnlyAb);
  PutMessage(install, "Hoi " + c.code + " allemaal\r\n");
  RemoteSession s(install, Caller("Code Caller", c.avatar));
  ASSERT_TRUE(s.started());
  // libvterm knows no AVATAR: an AVATAR caller's menu is read on the sysop's screen.
  const VtermTerminal& screen = c.avatar ? s.sysopScreen : s.callerScreen;
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(screen); }, kWait)) << screen.Text(0, 24);
  EXPECT_FALSE(std::filesystem::exists(MessagePath(install)));
  EXPECT_LT(s.callerBytes.size(), 40000u);
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(kWait));
  EXPECT_EQ(s.exitCode(), 0);
}

std::vector<CodeCase> CodeCases() {
  const std::vector<std::pair<std::string, std::string>> codes = {
      {"A", "`A14:"},  {"P", "`P3:"},  {"B", "`B1:"},      {"F", "`F14:"},   {"H", "`H:"},
      {"L", "`L:"},    {"E", "`E:"},   {"S", "`S:"},       {"C", "`C:"},     {"X", "`X10:"},
      {"Y", "`Y5:"},   {"G", "`G10,5:"}, {"D", "`D45,20:"}, {"U", "`U1:"},
      {"FormFeed", "\x0c"}, {"EraseDisplay", "\x1b[2J"},
      {"AvatarClearArea", std::string("\x16\x0c\x07\x05\x10", 5)}};
  std::vector<CodeCase> cases;
  for (const auto& [name, code] : codes) cases.push_back({name, code, false});
  cases.push_back({"AvatarCallerS", "`S:", true});
  cases.push_back({"AvatarCallerFormFeed", "\x0c", true});
  cases.push_back({"AvatarCallerClearArea", std::string("\x16\x0c\x07\x05\x10", 5), true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Codes, NodeMessageCode, ::testing::ValuesIn(CodeCases()),
                         [](const auto& info) { return info.param.name; });

// A megabyte of repeat codes (25.5 MB of dashes, were it all written): a few screens of it reach
// the caller, then the menu.
TEST(NodeMessageBound, AMegabyteOfRepeatCodesSendsAFewScreensThenTheMenu) {
  DoorInstall install(kOnlyAb);
  std::string line;
  for (int i = 0; i < 25; ++i) line += "`D45,255:";
  std::string message;
  while (message.size() < (1u << 20)) message += line + "\r\n";
  PutMessage(install, message);
  RemoteSession s(install, Caller("Dash Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, kWait))
      << s.callerScreen.Text(0, 24);
  EXPECT_FALSE(std::filesystem::exists(MessagePath(install)));
  EXPECT_GT(s.callerBytes.size(), 32000u);
  EXPECT_LT(s.callerBytes.size(), 64000u);
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(kWait));
  EXPECT_EQ(s.exitCode(), 0);
}

// "Hello ^A Bye": the caller reads Hello, and the message waits there for Enter (before, both
// went out in one write with the clear behind them); Enter shows Bye, then the clear and the
// menu.
TEST(NodeMessageWait, CaretAWaitsForTheCallersEnterThenShowsTheRestAndClears) {
  DoorInstall install(kOnlyAb);
  PutMessage(install, "Hello \x01 Bye\r\n");
  RemoteSession s(install, Caller("Wait Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return s.callerScreen.Contains("Hello"); }, kWait))
      << s.callerScreen.Text(0, 24);
  EXPECT_FALSE(s.WaitFor([&] { return !s.callerScreen.Contains("Hello"); }, 2500))
      << s.callerScreen.Text(0, 24);
  EXPECT_FALSE(s.callerScreen.Contains("Bye"));
  EXPECT_EQ(s.callerBytes.find("Bye"), std::string::npos);
  s.Type("\r");
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, kWait))
      << s.callerScreen.Text(0, 24);
  const size_t bye = s.callerBytes.find("Bye");
  ASSERT_NE(bye, std::string::npos);
  EXPECT_NE(s.callerBytes.find("\x1b[2J", bye), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(MessagePath(install)));
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(kWait));
  EXPECT_EQ(s.exitCode(), 0);
}

const std::string kQueries = "\x1b[4;1H\x1b[6n\x1b[c\x1b[>c\x1b]0;Pwned\x07\x1bP$qm\x1b\\";

// Whether the caller's terminal was sent any of the queries.
::testing::AssertionResult NoQuerySent(const std::string& bytes) {
  for (const char* q : {"\x1b[6n", "\x1b[c", "\x1b[>c", "\x1b]", "\x1bP"})
    if (bytes.find(q) != std::string::npos)
      return ::testing::AssertionFailure() << "sent " << testenv::Visible(q);
  return ::testing::AssertionSuccess();
}

// Before, the answer to ESC[6n at row 4 (ESC[4;1R) reached the menu as keys, and its "4"
// ended the door.
TEST(ForeignQueries, ANodeMessageMakesTheCallersTerminalAnswerNothing) {
  DoorInstall install(kOnlyAb);
  PutMessage(install, "Hoi " + kQueries + " allemaal\r\n" + kQueries + "\r\n");
  RemoteSession s(install, Caller("Query Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.callerScreen); }, kWait))
      << s.callerScreen.Text(0, 24);
  EXPECT_TRUE(NoQuerySent(s.callerBytes));
  EXPECT_NE(s.callerBytes.find("allemaal"), std::string::npos);
  // The game goes on: the menu stays, and "1" starts a game (its countdown).
  EXPECT_FALSE(s.WaitFor([&] { return s.exited(); }, 2000));
  EXPECT_TRUE(MenuShown(s.callerScreen)) << s.callerScreen.Text(0, 24);
  const std::string menu = s.callerScreen.Text(0, 24);
  s.Type("1");
  ASSERT_TRUE(s.WaitFor([&] { return s.callerScreen.Text(0, 24) != menu; }, kWait))
      << s.callerScreen.Text(0, 24);
  EXPECT_FALSE(s.exited());
  s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitExit(kWait));
}

// The oneliners door's first screen is the sysop's, with the caller's fields in it; the name
// and the location hold queries. An answer as keys would go on past "Druk op een toets".
TEST(ForeignQueries, FieldsOfTheRecordMakeTheCallersTerminalAnswerNothing) {
  DoorInstall install("", "oneliners");
  std::ofstream(install.progDir + "ONELINER.ANS", std::ios::binary)
      << "\x1b[1;33mWelcome, \x06" "A of \x06" "B (\x06" "W, \x06" "...A)!\x1b[0m\r\n";
  tools::CallerSetup who = Caller("Eve\x1b[4;1H\x1b[6n\x1b]0;x\x07");
  who.location = "\x1b[c\x1bP$qm\x1b\\\x1b[>c";
  RemoteSession s(install, who);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor(
      [&] { return s.callerScreen.Contains("Druk op een toets om de muur te zien."); }, kWait))
      << s.callerScreen.Text(0, 24);
  EXPECT_TRUE(s.callerScreen.Contains("Welcome, Eve")) << s.callerScreen.Text(0, 24);
  EXPECT_TRUE(NoQuerySent(s.callerBytes));
  EXPECT_FALSE(s.WaitFor([&] { return !s.callerScreen.Contains("Druk op een toets"); }, 2000))
      << "an answer came back as a key\n" << s.callerScreen.Text(0, 24);
  s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitExit(kWait));
}

// How a session is ended while a node message trickles out.
enum class End { TimeUp, AltQ, AltH, AltL, Sigterm, Sighup };
const char* const kEndNames[] = {"TimeUp", "AltQ", "AltH", "AltL", "Sigterm", "Sighup"};
void PrintTo(End e, std::ostream* os) { *os << kEndNames[int(e)]; }

class SlowReader : public ::testing::TestWithParam<End> {};

// Two minutes left, a megabyte of node message going out to a caller who reads 64 bytes every
// half second. Time up: the sysop's Down arrow takes a minute twice, the second time the guard
// ends the session as at any minute. Every end hands the session record back within 5 s of the
// time-limit text (or of the key or the signal).
TEST_P(SlowReader, EveryEndHandsTheRecordBackWithinSeconds) {
  DoorInstall install(kOnlyAb);
  std::string message;
  while (message.size() < (1u << 20)) message += std::string(70, 'x') + "\r\n";
  PutMessage(install, message);
  tools::CallerSetup who = Caller("Slow Caller");
  who.timeLeft = 2;
  RemoteSession s(install, who, "utf8", {}, 1);
  ASSERT_TRUE(s.started());
  s.callerReads = false;
  ASSERT_TRUE(s.WaitFor([&] { return s.sysopScreen.Contains("xxxxxxxxxx"); }, kWait))
      << s.sysopScreen.Text(0, 24);
  // Reads 64 bytes every half second; the sysop's side is read meanwhile.
  auto trickle = [&](int ms) {
    const uint64_t until = NowMs() + uint64_t(ms);
    while (NowMs() < until && !s.exited()) {
      char buf[64];
      ssize_t got = recv(s.lineFd(), buf, sizeof buf, MSG_DONTWAIT);
      if (got > 0) s.callerBytes.append(buf, size_t(got));
      s.WaitFor([&] { return s.exited(); }, 500);
    }
  };
  trickle(1000);
  switch (GetParam()) {
    case End::TimeUp:
      s.SysopType("\x1b[B");   // Down: one minute less
      trickle(1000);
      s.SysopType("\x1b[B");   // the last one
      ASSERT_TRUE(s.WaitFor([&] { return s.sysopScreen.Contains("daily time limit exceeded"); },
                            5000))
          << s.sysopScreen.Text(0, 24);
      break;
    case End::AltQ: s.SysopType("\x1bq"); break;
    case End::AltH: s.SysopType("\x1bh"); break;
    case End::AltL: s.SysopType("\x1bl"); break;
    case End::Sigterm: s.Signal(SIGTERM); break;
    case End::Sighup: s.Signal(SIGHUP); break;
  }
  const uint64_t asked = NowMs();
  trickle(5000);
  ASSERT_TRUE(s.exited()) << "still running 5 s after the end was asked for";
  EXPECT_LT(NowMs() - asked, 5500u);
  EXPECT_EQ(s.exitCode(), 0);
  const bixo::door::core::ExitInfoRecord back = s.ExitInfoNow();
  EXPECT_NE(back.TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
  if (GetParam() == End::TimeUp || GetParam() == End::AltL) {
    EXPECT_EQ(back.TimeLeft(), 0);
  }
  if (GetParam() == End::AltL) {
    EXPECT_EQ(back.Security(), 0);
  }
}

std::string EndName(const ::testing::TestParamInfo<End>& info) {
  return kEndNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, SlowReader,
                         ::testing::Values(End::TimeUp, End::AltQ, End::AltH, End::AltL,
                                           End::Sigterm, End::Sighup),
                         EndName);

}  // namespace
}  // namespace e2e
