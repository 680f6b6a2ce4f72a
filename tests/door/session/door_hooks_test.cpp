// The door's hooks on a started local session in a temporary BBS tree: a hot key of its own
// on a sysop's key, the table's edges, the keys reaching the door while hot keys are off, and
// its own time warning and inactivity decision in place of the session's.
#include <gtest/gtest.h>

#include <bixo/door/console/key_input.h>
#include <bixo/door/core/ra_records.h>
#include <bixo/door/session/door_hooks.h>
#include <bixo/platform/key_codes.h>
#include <bixo/platform/time_constants.h>
#include "platform/clock_internal.h"
#include "platform/keyboard.h"
#include "tests/door/session/door_fixture.h"

namespace sessiontest {
namespace {

using bixo::door::console::DoorKeyPressed;
using bixo::door::console::DoorReadKey;
namespace session = bixo::door::session;

int ownKeyRuns = 0;
void OwnKey() { ++ownKeyRuns; }
std::vector<uint16_t> warnings;
void OwnWarning(uint16_t left) { warnings.push_back(left); }
std::vector<uint16_t> idleAsked;
bool NeverDrop(uint16_t minutes) {
  idleAsked.push_back(minutes);
  return false;
}

class DoorHooksTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    ownKeyRuns = 0;
    warnings.clear();
    idleAsked.clear();
    Boot();
    ASSERT_EQ(Start(), -1);
  }
  // Presses an extended key on the sysop's keyboard and polls once.
  void Press(uint8_t scan) {
    bixo::platform::ScriptKeys(std::string{'\0', char(scan)});
    ASSERT_EQ(testenv::RunUntilHalt([] { DoorKeyPressed(); }), -1);
  }
};

TEST_F(DoorHooksTest, AHotKeyOfTheDoorsOwnRunsInsteadOfReachingTheDoor) {
  EXPECT_EQ(session::SetHotKey(bixo::platform::kScanAltA, OwnKey), nullptr);
  Press(bixo::platform::kScanAltA);
  EXPECT_EQ(ownKeyRuns, 1);
  EXPECT_FALSE(DoorKeyPressed()) << "the key went to the handler, not the door";

  // Off: the same key reaches the door as NUL and its scan code; on again: the handler.
  session::EnableHotKeys(false);
  Press(bixo::platform::kScanAltA);
  EXPECT_EQ(ownKeyRuns, 1);
  ASSERT_TRUE(DoorKeyPressed());
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_EQ(DoorReadKey(), bixo::platform::kScanAltA);
  session::EnableHotKeys(true);

  // Taken off again: the handler it had is given back, and the key reaches the door.
  EXPECT_EQ(session::SetHotKey(bixo::platform::kScanAltA, nullptr), &OwnKey);
  Press(bixo::platform::kScanAltA);
  EXPECT_EQ(ownKeyRuns, 1);
  EXPECT_TRUE(DoorKeyPressed());
}

TEST_F(DoorHooksTest, TheTablesEdges) {
  // The last key the table has, and the first past it, which changes nothing.
  EXPECT_EQ(session::SetHotKey(bixo::platform::kScanCtrlKeypadStar, OwnKey), nullptr);
  Press(bixo::platform::kScanCtrlKeypadStar);
  EXPECT_EQ(ownKeyRuns, 1);
  EXPECT_EQ(session::SetHotKey(uint8_t(bixo::door::console::kHotKeyCount), OwnKey), nullptr);
  EXPECT_EQ(session::SetHotKey(uint8_t(bixo::door::console::kHotKeyCount), nullptr), nullptr);
  // A library key replaced: Alt-H no longer hangs up.
  EXPECT_NE(session::SetHotKey(bixo::platform::kScanAltH, OwnKey), nullptr);
  Press(bixo::platform::kScanAltH);
  EXPECT_EQ(ownKeyRuns, 2);
}

// Ten idle minutes: the door's decision is asked as they pass and keeps the caller,
// where the session's default says goodbye at four.
TEST_F(DoorHooksTest, TheDoorsOwnInactivityDecisionKeepsAnIdleCaller) {
  EXPECT_NE(session::SetInactivityHook(NeverDrop), nullptr) << "DoorStart's default";
  for (int minute = 0; minute < 10; ++minute) {
    bixo::platform::AdvanceFakeClock(bixo::platform::kTicksPerMinute);
    ASSERT_EQ(testenv::RunUntilHalt([] { DoorKeyPressed(); }), -1) << minute;
  }
  ASSERT_FALSE(idleAsked.empty());
  EXPECT_GE(idleAsked.back(), 5) << "asked past the default's goodbye";
}

// The door's own warning sees the last minutes run down, AdjustTimeLeft's too; at 0 the time
// is up whatever the hook does.
TEST_F(DoorHooksTest, TheDoorsOwnTimeWarningSeesTheLastMinutes) {
  EXPECT_NE(session::SetTimeWarningHook(OwnWarning), nullptr) << "DoorStart's default";
  const uint16_t left = bixo::door::core::ExitInfo().TimeLeft();
  session::AdjustTimeLeft(int16_t(2 - left));
  EXPECT_EQ(bixo::door::core::ExitInfo().TimeLeft(), 2);
  int code = -1;
  for (int minute = 0; minute < 3 && code == -1; ++minute) {
    bixo::platform::AdvanceFakeClock(bixo::platform::kTicksPerMinute);
    code = testenv::RunUntilHalt([] { DoorKeyPressed(); });
  }
  EXPECT_EQ(code, 0) << "time up";
  EXPECT_EQ(warnings, (std::vector<uint16_t>{1, 0}));
}

}  // namespace
}  // namespace sessiontest
