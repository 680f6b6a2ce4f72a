// Text of other callers against the real door: a node message holding any code that clears
// (or tries to) is shown once and goes, and the door reaches its menu; a node message and a
// sysop's screen whose fields hold terminal queries make the caller's terminal (libvterm, which
// answers DSR and DA) answer nothing, so no answer comes back as keys.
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
// and the location hold queries. An answer as keys would go on past "Press any key".
TEST(ForeignQueries, FieldsOfTheRecordMakeTheCallersTerminalAnswerNothing) {
  DoorInstall install("", "oneliners");
  std::ofstream(install.progDir + "ONELINER.ANS", std::ios::binary)
      << "\x1b[1;33mWelcome, \x06" "A of \x06" "B (\x06" "W, \x06" "...A)!\x1b[0m\r\n";
  tools::CallerSetup who = Caller("Eve\x1b[4;1H\x1b[6n\x1b]0;x\x07");
  who.location = "\x1b[c\x1bP$qm\x1b\\\x1b[>c";
  RemoteSession s(install, who);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return s.callerScreen.Contains("Press any key to see the wall."); },
                        kWait))
      << s.callerScreen.Text(0, 24);
  EXPECT_TRUE(s.callerScreen.Contains("Welcome, Eve")) << s.callerScreen.Text(0, 24);
  EXPECT_TRUE(NoQuerySent(s.callerBytes));
  EXPECT_FALSE(s.WaitFor([&] { return !s.callerScreen.Contains("Press any key"); }, 2000))
      << "an answer came back as a key\n" << s.callerScreen.Text(0, 24);
  s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitExit(kWait));
}

}  // namespace
}  // namespace e2e
