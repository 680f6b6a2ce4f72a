// The real door with a caller on a socket and the sysop's console in a pty: what the caller's
// terminal shows is what the sysop sees (rows 1-23; the status line stays local), a caller who
// hangs up mid-game ends the door properly, and so do SIGTERM and SIGHUP.
#include <signal.h>

#include <gtest/gtest.h>

#include <bixo/platform/cp437.h>
#include "tests/e2e/door_rig.h"

namespace e2e {
namespace {

// Every word of these lists is AB or empty, whichever line the game picks.
constexpr const char* kAbOrEmpty = "ab\r\nab\r\n\r\nab\r\n";
constexpr const char* kOnlyAb = "ab\r\nab\r\nab\r\nab\r\nab\r\n";

// The start of the game-over banner's first row (the count-down's digits have no such row).
const std::string kHalf = bixo::platform::Cp437ToUtf8(0xDC), kFull = bixo::platform::Cp437ToUtf8(0xDB);
const std::string kBlock = kHalf + kFull + kFull + kFull + kFull + kFull + kHalf + " " + kHalf;

bool MenuShown(const VtermTerminal& t) {
  return t.RowContains(20, "1. Start spel") && t.RowContains(20, "4. Stoppen");
}

// A letter of the word in the playfield (inside the frame, rows 6-17).
bool WordShown(const VtermTerminal& t) {
  for (int r = 5; r <= 16; ++r)
    for (int c = 1; c <= 78; ++c) {
      uint32_t ch = t.At(c, r).ch;
      if (ch == 'A' || ch == 'B') return true;
    }
  return false;
}

bool BannerShown(const VtermTerminal& t) { return t.RowContains(9, kBlock); }

// The number in the level/score box, -1 when none is shown.
int ShownScore(const VtermTerminal& t) {
  std::string row = t.Row(21);
  size_t at = row.find("Score : ");
  if (at == std::string::npos) return -1;
  size_t p = at + 8;
  if (p >= row.size() || !isdigit(uint8_t(row[p]))) return -1;
  return std::atoi(row.c_str() + p);
}

tools::CallerSetup Caller(const char* name) {
  tools::CallerSetup c;
  c.name = name;
  return c;
}

TEST(RemoteGame, CallerScreenEqualsSysopScreenThroughAWholeGame) {
  DoorInstall install(kAbOrEmpty);
  RemoteSession s(install, Caller("Test Caller"));
  ASSERT_TRUE(s.started());
  const VtermTerminal& caller = s.callerScreen;
  auto same = [&](const char* what, const std::function<bool()>& cond, int ms) {
    bool ok = s.WaitForSameScreens(cond, ms);
    EXPECT_TRUE(ok) << what << ", screens differ:\n" << s.ScreenDiff() << "\nsysop rows 24-25:\n"
                    << s.sysopScreen.Text(23, 24);
    return ok;
  };

  ASSERT_TRUE(same("title screen", [&] {
    return caller.RowContains(1, "RapToets 2000 V1.00") && caller.RowContains(20, "Level : ");
  }, 20000));
  ASSERT_TRUE(same("menu", [&] { return MenuShown(caller); }, 5000));

  s.Type("3");
  ASSERT_TRUE(same("info screen", [&] {
    return caller.RowContains(7, "Wat is RapToets...") && caller.RowContains(14, "Succes....");
  }, 5000));
  ASSERT_TRUE(s.WaitFor([&] { return !caller.Contains("Wat is RapToets"); }, 10000));

  s.Type("2");
  ASSERT_TRUE(same("top 10", [&] { return caller.RowContains(5, "Naam                  Score"); },
                   5000));
  ASSERT_TRUE(s.WaitFor([&] { return !caller.Contains("Naam "); }, 10000));

  // Games until one has shown a word step (a game may pick the empty word first and end at
  // once); words are typed as they come.
  bool stepSeen = false;
  int finalScore = -1;
  for (int game = 0; game < 10 && !stepSeen; ++game) {
    ASSERT_TRUE(s.WaitFor([&] { return MenuShown(caller); }, 10000));
    s.Type("1");
    bool typed = false;
    for (;;) {
      ASSERT_TRUE(s.WaitFor([&] { return WordShown(caller) || BannerShown(caller); }, 15000))
          << caller.Text(0, 24);
      if (BannerShown(caller)) break;
      if (!stepSeen) stepSeen = same("game step", [&] { return WordShown(caller); }, 5000);
      if (!typed) s.Type("ab");
      typed = true;
      ASSERT_TRUE(s.WaitFor([&] { return !WordShown(caller) || BannerShown(caller); }, 15000));
      typed = false;
    }
    ASSERT_TRUE(same("game over", [&] { return BannerShown(caller); }, 5000));
    finalScore = ShownScore(caller);
    ASSERT_TRUE(s.WaitFor([&] { return !BannerShown(caller); }, 10000));
  }
  ASSERT_TRUE(stepSeen) << "no game showed a word";
  EXPECT_GT(finalScore, 0);

  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(caller); }, 10000));
  s.Type("2");
  std::string entry = "Test Caller";
  ASSERT_TRUE(same("top 10 after the game", [&] {
    return caller.RowContains(8, entry) && caller.RowContains(8, std::to_string(finalScore));
  }, 5000));

  ASSERT_TRUE(s.WaitFor([&] { return !caller.Contains("Naam "); }, 10000));
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(15000)) << "the door did not end after 4";
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
  auto scores = install.Scores();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores[0].name, "Test Caller");
  EXPECT_EQ(scores[0].score, finalScore);
}

TEST(RemoteGame, CodePage437CallerSeesTheSysopScreen) {
  DoorInstall install(kOnlyAb);
  RemoteSession s(install, Caller("Pc Caller"), "cp437");
  ASSERT_TRUE(s.started());
  const VtermTerminal& caller = s.callerScreen;
  ASSERT_TRUE(s.WaitForSameScreens([&] { return MenuShown(caller); }, 20000)) << s.ScreenDiff();
  s.Type("3");
  ASSERT_TRUE(s.WaitForSameScreens([&] { return caller.RowContains(7, "Wat is RapToets..."); },
                                   5000))
      << s.ScreenDiff();
  // The frame went out as CP437 bytes (═ is CDh), not as UTF-8.
  EXPECT_NE(s.callerBytes.find('\xCD'), std::string::npos);
  EXPECT_EQ(s.callerBytes.find(bixo::platform::Cp437ToUtf8(0xCD)), std::string::npos);
}

TEST(RemoteGame, HangUpMidGameEndsTheDoorWithoutEnteringTheScore) {
  DoorInstall install(kOnlyAb);
  RemoteSession s(install, Caller("Hang Up"));
  ASSERT_TRUE(s.started());
  const VtermTerminal& caller = s.callerScreen;
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(caller); }, 20000)) << caller.Text(0, 24);
  s.Type("1");
  ASSERT_TRUE(s.WaitFor([&] { return WordShown(caller); }, 15000));
  s.Type("ab");
  ASSERT_TRUE(s.WaitFor([&] { return ShownScore(caller) == 12; }, 10000)) << caller.Text(0, 24);
  ASSERT_TRUE(s.WaitFor([&] { return WordShown(caller); }, 10000));

  s.HangUp();
  const uint64_t hungUpAt = NowMs();
  // The door ends within a second of the hang-up; the bound here only keeps a broken door from
  // hanging the test (the time it took is recorded, not judged).
  ASSERT_TRUE(s.WaitExit(10000)) << "the door still runs after the caller hung up";
  RecordProperty("HangUpToExitMs", int(NowMs() - hungUpAt));
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(install.Log().find("Carrier lost."), std::string::npos) << install.Log();
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
  for (const auto& e : install.Scores()) EXPECT_NE(e.name, "Hang Up");
}

class DoorSignal : public ::testing::TestWithParam<int> {};

TEST_P(DoorSignal, WritesExitInfoBackAndRestoresTheTerminal) {
  DoorInstall install(kOnlyAb);
  RemoteSession s(install, Caller("Signal Caller"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(s.sysopScreen); }, 20000)) << s.sysopScreen.Text(0, 24);
  EXPECT_TRUE(s.sysopScreen.altScreen) << "the console was never taken over";
  s.Signal(GetParam());
  ASSERT_TRUE(s.WaitExit(10000)) << "the door did not end on the signal";
  RecordProperty("ExitCode", s.exitCode());
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
  EXPECT_FALSE(s.sysopScreen.altScreen) << "still on the alternate screen";
  EXPECT_TRUE(s.sysopScreen.cursorVisible) << "cursor left hidden";
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, DoorSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Hup"; });

}  // namespace
}  // namespace e2e
