// Sleeping until something is due changes nothing the tick clock decides. Each case runs twice
// on the fake clock: once waking at every tick, once with every wait moved straight to the
// earliest due time (as a real wait sleeps). The sysop's screen, the caller's minutes and the
// way the door ends must come out the same, tick for tick, while the second run wakes only a
// few times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <bixo/door/console/door_delay.h>
#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/session/session_guard.h"
#include <bixo/door/sysop/status_line.h>
#include <bixo/platform/clock.h>
#include "platform/screen.h"
#include "platform/wait.h"
#include "tests/support/test_env.h"

namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;

// What the sysop sees, each time it changed, with the tick it changed at.
std::vector<std::string> changes;

void Observe() {
  std::string now = "tick " + std::to_string(bixo::platform::BiosTicks()) + ", " +
                    std::to_string(WritableExitInfo().TimeLeft()) + " min left\n" + bixo::platform::ScreenText();
  std::string shown = changes.empty() ? "" : changes.back().substr(changes.back().find('\n'));
  if (shown != now.substr(now.find('\n'))) changes.push_back(now);
}

// A frame number where the game draws, then a delay: the menu, a game step, the info screen.
void Frames(int frames, uint16_t ms) {
  for (int i = 0; i < frames; ++i) {
    bixo::door::console::DoorGotoXY(1, 5);
    bixo::door::console::Write("frame " + std::to_string(i));
    bixo::door::console::DoorDelay(ms);
  }
}

struct Case {
  const char* name;
  int hour, minute, second;
  uint16_t timeLeft;
  uint8_t page;         // status line page
  bool idleHook;        // the default inactivity hook (warns at 3 minutes, hangs up at 4)
  void (*body)();
  bool ends;            // the guard ends the door on the way
  uint64_t maxWakeUps;  // waits of the second run
};

struct Outcome {
  std::vector<std::string> changes;
  int halt = -1;
  uint32_t endTick = 0;
  uint16_t timeLeft = 0, minuteTicks = 0, idleTicks = 0;
  int16_t elapsed = 0;
  uint64_t waits = 0;
};

Outcome RunCase(const Case& c, bool jump) {
  bixo::platform::DateTime t = testenv::DefaultStart();
  t.hour = c.hour;
  t.minute = c.minute;
  t.second = c.second;
  testenv::ResetDoor(t);
  namespace cfg = bixo::door::core::raconfig;
  bixo::door::core::WritableRaConfig().SetU8(cfg::StatusFg, 15);
  bixo::door::core::WritableRaConfig().SetU8(cfg::StatusBg, 1);
  Lib.LocalMode = true;
  Lib.DoorStarted = true;
  WritableExitInfo().SetTimeLeft(c.timeLeft);
  WritableExitInfo().SetElapsedToday(20);
  bixo::door::session::guard.TimeWarningHook = bixo::door::session::DefaultTimeWarningHook;
  bixo::door::console::keys.InactivityHook = c.idleHook ? bixo::door::session::DefaultInactivityHook : nullptr;
  bixo::door::sysop::DrawStatusLine(uint8_t(c.page + 10));
  bixo::door::session::CheckSession();
  changes.clear();
  bixo::platform::AddFlushHook(Observe);
  bixo::platform::SetFakeWaitsJumpToDue(jump);
  uint64_t waits = bixo::platform::WaitCount();
  Outcome o;
  // The body, then one more key poll, so the guard has counted up to the same tick in both.
  o.halt = testenv::RunUntilHalt([&] {
    c.body();
    bixo::door::console::DoorKeyPressed();
  });
  bixo::platform::SetFakeWaitsJumpToDue(false);
  o.waits = bixo::platform::WaitCount() - waits;
  Observe();
  o.changes = changes;
  o.endTick = bixo::platform::BiosTicks();
  o.timeLeft = WritableExitInfo().TimeLeft();
  o.elapsed = WritableExitInfo().ElapsedToday();
  o.minuteTicks = bixo::door::session::guard.MinuteTicks;
  o.idleTicks = bixo::door::console::keys.IdleTicks;
  return o;
}

const Case kCases[] = {
    // Nobody types at a key prompt: the warning at three idle minutes, the hang-up at four.
    {"idle at a key prompt", 12, 0, 0, 30, 1, true, [] { bixo::door::console::DoorReadKey(); }, true, 12},
    // The menu's half-second frames while the last three minutes run out.
    {"time runs out at the menu", 12, 0, 0, 3, 1, true, [] { Frames(1000, 500); }, true, 380},
    // A level-1 game across midnight: no tick counted twice, the one around midnight lost.
    {"game steps across midnight", 23, 59, 30, 30, 1, false, [] { Frames(300, 350); }, false, 310},
    // The info screen's five seconds, again and again.
    {"info screen", 12, 0, 0, 30, 1, true, [] { Frames(30, 5000); }, false, 40},
    // Page 4's clock, once a minute and at once after midnight, through long delays.
    {"clock on page 4 across midnight", 23, 57, 10, 30, 4, false, [] { Frames(5, 65508); }, false, 30},
};

TEST(DueWaits, EveryTickRuleComesOutAsWhenWakingAtEveryTick) {
  for (const Case& c : kCases) {
    Outcome everyTick = RunCase(c, false);
    Outcome due = RunCase(c, true);
    EXPECT_EQ(due.changes, everyTick.changes) << c.name;
    EXPECT_EQ(everyTick.halt, c.ends ? 0 : -1) << c.name;
    EXPECT_EQ(due.halt, everyTick.halt) << c.name;
    EXPECT_EQ(due.endTick, everyTick.endTick) << c.name;
    EXPECT_EQ(due.timeLeft, everyTick.timeLeft) << c.name;
    EXPECT_EQ(due.elapsed, everyTick.elapsed) << c.name;
    EXPECT_EQ(due.minuteTicks, everyTick.minuteTicks) << c.name;
    EXPECT_EQ(due.idleTicks, everyTick.idleTicks) << c.name;
    EXPECT_LE(due.waits, c.maxWakeUps) << c.name << ": waking at every tick took " << everyTick.waits;
    EXPECT_GT(everyTick.changes.size(), 2u) << c.name << ": nothing to compare";
  }
}

}  // namespace
