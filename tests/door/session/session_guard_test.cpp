// The session guard with the fake clock: minutes taken as they pass, the warnings and the end
// when the time is used up, midnight, frozen time, and the status line fields it keeps current.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "door/console/door_delay_internal.h"
#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/session/door_lifecycle_internal.h"
#include "door/session/session_guard.h"
#include <bixo/door/sysop/status_line.h>
#include <bixo/platform/clock.h>
#include "platform/screen.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/remote_caller.h"
#include "tests/support/test_env.h"
#include "platform/clock_internal.h"

namespace {

using bixo::door::session::CheckSession;
using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::session::guard;
using bixo::door::core::Lib;

constexpr uint32_t kMinute = 1092;
constexpr uint8_t kStatusAttr = 0x1F;
constexpr uint8_t kHighlightAttr = 0xCE;

// The characters of a stretch of one screen row, 0-based.
std::string Cells(int col, int row, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c) s += char(bixo::platform::CellAt(c, row).ch);
  return s;
}

// The minutes field of page 1 as the sysop sees it.
std::string MinutesField() { return Cells(22, 24, 10); }

// Every call of the time warning hook, with the minutes field on screen at that moment.
std::vector<std::pair<uint16_t, std::string>> hookCalls;
void RecordingHook(uint16_t minutesLeft) { hookCalls.emplace_back(minutesLeft, MinutesField()); }
void RecordingDefaultHook(uint16_t minutesLeft) {
  RecordingHook(minutesLeft);
  bixo::door::session::DefaultTimeWarningHook(minutesLeft);
}

bixo::platform::DateTime At(int hour, int minute, int second) {
  bixo::platform::DateTime t = testenv::DefaultStart();
  t.hour = hour; t.minute = minute; t.second = second;
  return t;
}

class SessionGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(testenv::DefaultStart()); }

  // A local session with the status line off, the clock started.
  void Start(const bixo::platform::DateTime& now) {
    testenv::ResetDoor(now);
    hookCalls.clear();
    Lib.LocalMode = true;
    namespace cfg = bixo::door::core::raconfig;
    bixo::door::core::WritableRaConfig().SetU8(cfg::StatusFg, 15);
    bixo::door::core::WritableRaConfig().SetU8(cfg::StatusBg, 1);
    bixo::door::core::WritableRaConfig().SetU8(cfg::HighlightFg, 14);
    bixo::door::core::WritableRaConfig().SetU8(cfg::HighlightBg, 4);
    WritableExitInfo().SetStatusLinePage(10);
    WritableExitInfo().SetTimeLeft(60);
    WritableExitInfo().SetElapsedToday(20);
    guard.TimeWarningHook = RecordingHook;
    CheckSession();
  }

  void ShowPage(uint8_t page) {
    WritableExitInfo().SetStatusLinePage(page);
    bixo::door::sysop::DrawStatusLine(uint8_t(page + 10));
  }
};

TEST_F(SessionGuardTest, FirstCallOnlyStartsTheClock) {
  Start(At(23, 50, 0));  // however late in the day
  EXPECT_NE(guard.LastTick, 0u);
  EXPECT_EQ(guard.MinuteTicks, 0);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 60);
  EXPECT_TRUE(hookCalls.empty());
}

TEST_F(SessionGuardTest, AMinuteIsTakenAfter1092Ticks) {
  bixo::platform::AdvanceFakeClock(kMinute - 1);
  CheckSession();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 60);
  EXPECT_TRUE(hookCalls.empty());

  bixo::platform::AdvanceFakeClock(1);
  CheckSession();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 59);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 21);
  EXPECT_EQ(guard.MinuteTicks, 0);
  ASSERT_EQ(hookCalls.size(), 1u);
  EXPECT_EQ(hookCalls[0].first, 59);
}

// Four minutes left: warnings at 3, 2 and 1 minutes, then the time-limit text and the end.
TEST_F(SessionGuardTest, WarningsAtThreeTwoOneThenTheTimeLimit) {
  WritableExitInfo().SetTimeLeft(4);
  guard.TimeWarningHook = RecordingDefaultHook;
  int code = testenv::RunUntilHalt([] {
    for (int i = 0; i < 10; ++i) {
      bixo::platform::AdvanceFakeClock(kMinute);
      CheckSession();
    }
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(hookCalls.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hookCalls[i].first, 3 - i);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 0);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 24);

  std::string text = bixo::platform::ScreenText();
  size_t w3 = text.find("WARNING -- Time remaining: 3 minutes!");
  size_t w2 = text.find("WARNING -- Time remaining: 2 minutes!");
  size_t w1 = text.find("WARNING -- Time remaining: 1 minutes!");
  size_t limit = text.find("Sorry, daily time limit exceeded -- call back tomorrow.");
  ASSERT_NE(w3, std::string::npos) << text;
  ASSERT_NE(w2, std::string::npos) << text;
  ASSERT_NE(w1, std::string::npos) << text;
  ASSERT_NE(limit, std::string::npos) << text;
  EXPECT_LT(w3, w2);
  EXPECT_LT(w2, w1);
  EXPECT_LT(w1, limit);
  EXPECT_EQ(bixo::platform::screen.bells, 3u);
}

// A loop that kept away from key input for several minutes: every minute is taken in the one
// check, each with its own hook call followed by a redraw of the status line.
TEST_F(SessionGuardTest, ManyMinutesInOneCheck) {
  WritableExitInfo().SetTimeLeft(30);
  ShowPage(1);
  ASSERT_EQ(MinutesField().substr(0, 7), "30 mins");

  bixo::platform::AdvanceFakeClock(5 * kMinute + 100);
  CheckSession();

  ASSERT_EQ(hookCalls.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(hookCalls[i].first, 29 - i);
    // The page shown while the hook runs is the one redrawn after the previous minute.
    EXPECT_EQ(hookCalls[i].second.substr(0, 7), std::to_string(30 - i) + " mins") << i;
  }
  EXPECT_EQ(MinutesField(), "25 mins   ");
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 25);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 25);
  EXPECT_EQ(guard.MinuteTicks, 100);
}

// The interval in which the tick count passes midnight is not counted; no minute is taken
// twice and page 4's clock is rewritten at once.
TEST_F(SessionGuardTest, MidnightCrossing) {
  Start(At(23, 59, 0));
  ShowPage(4);
  CheckSession();
  bixo::platform::AdvanceFakeClock(500);
  CheckSession();
  ASSERT_EQ(guard.MinuteTicks, 500);
  for (int c = 67; c < 79; ++c) bixo::platform::CellAt(c, 23).ch = '#';

  bixo::platform::AdvanceFakeClock(600);  // past midnight
  ASSERT_LT(bixo::platform::BiosTicks(), 600u);
  CheckSession();
  EXPECT_EQ(guard.MinuteTicks, 500);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 60);
  EXPECT_EQ(Cells(67, 23, 12), "[Time:00:00]");

  bixo::platform::AdvanceFakeClock(600);
  CheckSession();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 59);
  EXPECT_EQ(guard.MinuteTicks, 500 + 600 - kMinute);
  EXPECT_EQ(hookCalls.size(), 1u);
}

// A program run from the door freezes the caller's time, but the caller still goes idle;
// with inactivity counting off only the time runs.
TEST_F(SessionGuardTest, FrozenTimeAndIdleCounting) {
  Lib.TimeFrozen = true;
  bixo::platform::AdvanceFakeClock(3 * kMinute);
  CheckSession();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 60);
  EXPECT_EQ(guard.MinuteTicks, 0);
  EXPECT_EQ(bixo::door::console::keys.IdleTicks, 3 * kMinute);
  EXPECT_TRUE(hookCalls.empty());

  Lib.TimeFrozen = false;
  guard.InactivityCounting = false;
  bixo::platform::AdvanceFakeClock(kMinute);
  CheckSession();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 59);
  EXPECT_EQ(bixo::door::console::keys.IdleTicks, 3 * kMinute);
}

// Time taken away by the sysop can reach 0 without an end; the next minute wraps it above
// 60000 and ends the door, the hook seeing the wrapped value and writing nothing.
TEST_F(SessionGuardTest, AdjustTimeLeftAndTheWrap) {
  ShowPage(1);
  bixo::door::session::AdjustTimeLeft(3);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 63);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 17);
  EXPECT_EQ(MinutesField(), "63 mins   ");

  WritableExitInfo().SetTimeLeft(2);
  bixo::door::session::AdjustTimeLeft(-2);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 0);
  EXPECT_EQ(WritableExitInfo().ElapsedToday(), 19);
  EXPECT_EQ(MinutesField(), "0 mins    ");
  EXPECT_TRUE(hookCalls.empty());

  guard.TimeWarningHook = RecordingDefaultHook;
  std::string before = bixo::platform::ScreenText(1, 23);
  int code = testenv::RunUntilHalt([] {
    bixo::platform::AdvanceFakeClock(kMinute);
    CheckSession();
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(hookCalls.size(), 1u);
  EXPECT_EQ(hookCalls[0].first, 65535);
  EXPECT_EQ(bixo::platform::ScreenText(1, 23), before);
}

// Page 1's minutes and wants-chat marker are rewritten only when their values change.
TEST_F(SessionGuardTest, PageOneFieldsFollowTheRecord) {
  WritableExitInfo().SetTimeLeft(7);
  ShowPage(1);
  for (int c = 22; c < 32; ++c) bixo::platform::CellAt(c, 24) = {'#', 0};
  CheckSession();
  EXPECT_EQ(MinutesField(), "7 mins    ");
  EXPECT_EQ(bixo::platform::CellAt(22, 24).attr, kStatusAttr);
  EXPECT_EQ(bixo::platform::CellAt(31, 24).attr, kStatusAttr);

  // Nothing changed: nothing is written.
  bixo::platform::CellAt(22, 24).ch = '#';
  CheckSession();
  EXPECT_EQ(bixo::platform::CellAt(22, 24).ch, '#');

  WritableExitInfo().SetWantsChat(true);
  bixo::platform::screen.TextAttr = 0x2A;
  CheckSession();
  EXPECT_EQ(Cells(56, 24, 12), "[WANTS CHAT]");
  EXPECT_EQ(bixo::platform::CellAt(56, 24).attr, kHighlightAttr);
  EXPECT_EQ(MinutesField(), "7 mins    ");
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x2A);

  // Chat request withdrawn: the minutes are written again, the marker waits for a redraw.
  WritableExitInfo().SetWantsChat(false);
  bixo::platform::CellAt(22, 24).ch = '#';
  CheckSession();
  EXPECT_EQ(MinutesField(), "7 mins    ");
  EXPECT_EQ(Cells(56, 24, 12), "[WANTS CHAT]");
  bixo::door::sysop::DrawStatusLine(11);
  EXPECT_EQ(Cells(56, 24, 12), std::string(12, ' '));
}

// On other pages the guard leaves the status rows alone between minutes.
TEST_F(SessionGuardTest, OtherPagesAreNotTouched) {
  ShowPage(2);
  std::string rows = bixo::platform::ScreenText(24, 25);
  WritableExitInfo().SetTimeLeft(9);
  WritableExitInfo().SetWantsChat(true);
  CheckSession();
  EXPECT_EQ(bixo::platform::ScreenText(24, 25), rows);
}

// Page 4's clock: rewritten when more than a minute of ticks has passed since the last time.
TEST_F(SessionGuardTest, PageFourClockOnceAMinute) {
  Start(At(9, 5, 30));
  Lib.TimeFrozen = true;  // no minutes, so no full redraws in between
  ShowPage(4);
  CheckSession();
  bixo::platform::CellAt(67, 23).ch = '#';
  bixo::platform::AdvanceFakeClock(kMinute);
  CheckSession();
  EXPECT_EQ(bixo::platform::CellAt(67, 23).ch, '#');
  bixo::platform::AdvanceFakeClock(1);
  CheckSession();
  EXPECT_EQ(Cells(67, 23, 12), "[Time:09:06]");
  EXPECT_EQ(bixo::platform::CellAt(67, 23).attr, kStatusAttr);
}

TEST_F(SessionGuardTest, LocalModeNeverLosesTheCarrier) {
  int code = testenv::RunUntilHalt([] {
    bixo::platform::AdvanceFakeClock(10);
    CheckSession();
  });
  EXPECT_EQ(code, -1);
}

// The default inactivity hook: a warning at three idle minutes, goodbye and disconnect at four.
TEST_F(SessionGuardTest, DefaultInactivityHook) {
  using bixo::door::session::DefaultInactivityHook;
  EXPECT_FALSE(DefaultInactivityHook(2));
  EXPECT_EQ(bixo::platform::screen.bells, 0u);
  EXPECT_FALSE(DefaultInactivityHook(3));
  EXPECT_NE(bixo::platform::ScreenText().find("You are about to be disconnected for inactivity!"),
            std::string::npos);
  EXPECT_TRUE(DefaultInactivityHook(4));
  EXPECT_NE(bixo::platform::ScreenText().find("* User Inactivity Timeout, Disconnecting *"),
            std::string::npos);
  EXPECT_EQ(bixo::platform::screen.bells, 2u);
  EXPECT_FALSE(DefaultInactivityHook(5));
}

// A remote session: DoorStart in a temporary BBS tree, the caller on the far end of a socket
// pair handed to the door as COM1.
class RemoteSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::ResetDoor();
    ASSERT_TRUE(caller_.StartDoor(bbs_));
  }

  uint16_t StoredTimeLeft() {
    std::vector<uint8_t> b = bbs_.Read("EXITINFO.BBS");
    EXPECT_EQ(b.size(), 2363u);
    const size_t at = bixo::door::core::exitinfo::TimeLeft.offset;
    return b.size() >= at + 2 ? uint16_t(b[at] | b[at + 1] << 8) : 0;
  }

  testenv::BbsTree bbs_;
  testenv::RemoteCaller caller_;  // after bbs_: the door is reset before the tree goes
};

// The caller hangs up: the next check logs it and ends the door, and the session record with the
// minutes used goes back to the BBS.
TEST_F(RemoteSessionTest, CarrierLossEndsTheDoor) {
  bixo::platform::AdvanceFakeClock(2 * kMinute);
  CheckSession();
  uint16_t timeLeft = WritableExitInfo().TimeLeft();
  ASSERT_EQ(timeLeft, bbs_.layout.timeLeft - 2);

  caller_.HangUp();
  EXPECT_EQ(testenv::RunUntilHalt([] { CheckSession(); }), 0);
  EXPECT_NE(bbs_.ReadText("RA.LOG").find("RA01 Carrier lost.\r\n"), std::string::npos)
      << bbs_.ReadText("RA.LOG");
  EXPECT_EQ(StoredTimeLeft(), timeLeft);
}

// An idle caller, with the door waiting for a key as it always does: the warning after three
// idle minutes, the goodbye, the log line, the line dropped and the end after four.
TEST_F(RemoteSessionTest, InactivityWarnsThenDisconnects) {
  caller_.Available();  // the start-up screen
  uint32_t start = bixo::platform::BiosTicks();
  uint32_t warnedAt = 0, endedAt = 0;
  std::string seen;
  int code = testenv::RunUntilHalt([&] {
    for (int i = 0; i < 6 * int(kMinute); ++i) {
      endedAt = bixo::platform::BiosTicks() - start;
      bixo::door::console::DoorKeyPressed();
      bixo::door::console::ReleaseTimeSlice();
      seen += caller_.Available();
      if (!warnedAt && seen.find("You are about to be disconnected for inactivity!") !=
                           std::string::npos)
        warnedAt = bixo::platform::BiosTicks() - start;
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_GE(warnedAt, 3 * kMinute);
  EXPECT_LE(warnedAt, 3 * kMinute + 5);
  EXPECT_GE(endedAt, 4 * kMinute);
  EXPECT_LE(endedAt, 4 * kMinute + 5);

  EXPECT_TRUE(caller_.ReadToHangUp(seen)) << "the line stayed up";
  size_t warning = seen.find("You are about to be disconnected for inactivity!\x07");
  size_t goodbye = seen.find("* User Inactivity Timeout, Disconnecting *\x07");
  EXPECT_NE(warning, std::string::npos);
  ASSERT_NE(goodbye, std::string::npos) << seen;
  EXPECT_LT(warning, goodbye);
  EXPECT_NE(bbs_.ReadText("RA.LOG").find("RA01 Keyboard inactivity timeout. User disconnected.\r\n"),
            std::string::npos);
}

}  // namespace
