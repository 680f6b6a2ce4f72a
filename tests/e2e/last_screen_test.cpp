// What the sysop's terminal receives when the door leaves it: the last screen printed on the
// normal screen, with colour sequences of exactly the form the cells need and no stray byte
// (a NUL among them shows as nothing on one terminal and as garbage on the next), whichever
// way the door ends.
#include <signal.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "tests/e2e/door_rig.h"

namespace e2e {
namespace {

constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\nab\r\n";

bool MenuShown(const VtermTerminal& t) {
  return t.RowContains(20, "1. Start spel") && t.RowContains(20, "4. Stoppen");
}

struct EndCase {
  const char* name;
  bool waitForMenu;   // false: the door ends before it shows anything of the game
  std::vector<std::pair<std::string, std::string>> env;
  std::function<void(RemoteSession&)> end;
  const char* lastScreenHas;   // a text the printed last screen holds; null: it is blank
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class LastScreen : public ::testing::TestWithParam<EndCase> {};

// Every escape sequence after the door left the alternate screen: a colour reset, or a colour
// of the printed cells (foreground, background, blink), nothing else; and no NUL anywhere.
TEST_P(LastScreen, ThePrintedScreenCarriesOnlyWellFormedColours) {
  const EndCase& c = GetParam();
  DoorInstall install(kOnlyAb);
  tools::CallerSetup caller;
  caller.name = "Last Screen";
  RemoteSession s(install, caller, "utf8", c.env);
  ASSERT_TRUE(s.started());
  if (c.waitForMenu) {
    ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.sysopScreen); }, 20000)) << s.sysopScreen.Dump();
  }
  if (c.end) c.end(s);
  ASSERT_TRUE(s.WaitExit(15000));
  s.Pump(100);

  const std::string& bytes = s.consoleBytes;
  EXPECT_EQ(bytes.find('\0'), std::string::npos) << "a NUL at byte " << bytes.find('\0');
  const size_t left = bytes.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << "the alternate screen was never left";
  const std::string printed = bytes.substr(left + 8);
  const std::regex colour("\x1b\\[0(;(3[0-7]|9[0-7]);4[0-7](;5)?)?m");
  size_t sequences = 0;
  for (size_t at = printed.find('\x1b'); at != std::string::npos; at = printed.find('\x1b', at + 1)) {
    const size_t m = printed.find('m', at);
    ASSERT_NE(m, std::string::npos) << "an unended sequence at " << at;
    const std::string seq = printed.substr(at, m - at + 1);
    EXPECT_TRUE(std::regex_match(seq, colour)) << "at " << at << ": " << ::testing::PrintToString(seq);
    ++sequences;
  }
  EXPECT_FALSE(s.sysopScreen.altScreen);
  if (!c.lastScreenHas) return;
  EXPECT_GT(sequences, 1u);
  EXPECT_TRUE(s.sysopScreen.Contains(c.lastScreenHas)) << s.sysopScreen.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LastScreen,
    ::testing::Values(
        EndCase{"Sigterm", true, {}, [](RemoteSession& s) { s.Signal(SIGTERM); }, "Stoppen"},
        EndCase{"MenuChoiceFour", true, {}, [](RemoteSession& s) { s.Type("4"); }, nullptr},
        EndCase{"HangUp", true, {}, [](RemoteSession& s) { s.HangUp(); }, "Stoppen"},
        // The line named by the BBS is not open: the door cannot start.
        EndCase{"StartUpFailure", false, {{"BIXO_COM1", "fd:987"}}, nullptr,
                "Unable to initialize fossil driver!!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
