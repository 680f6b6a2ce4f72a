// Every end of a remote session leaves exactly one line in the BBS's log that names the door,
// the caller and how it ended, whichever way the end came: the caller's quit, a hang-up (the
// carrier, SIGHUP), time up, inactivity, the sysop's keys, a run-time error. The session runs
// on the fake clock with the caller on a socket pair.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "door/console/door_delay_internal.h"
#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/session/hot_keys.h"
#include "door/session/session_guard.h"
#include "door/session/sysop_notice.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include <bixo/platform/run_errors.h>
#include "platform/signals.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/remote_caller.h"
#include "tests/support/test_env.h"

namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;

constexpr uint32_t kMinute = 1092;

// The door waiting for keys as it always does, for up to the given fake minutes.
void WaitForKeys(int minutes) {
  for (int i = 0; i < minutes * int(kMinute); ++i) {
    bixo::door::console::DoorKeyPressed();
    bixo::door::console::ReleaseTimeSlice();
  }
}

// How many times text occurs in s.
size_t Count(const std::string& s, const std::string& text) {
  size_t n = 0;
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

class SessionEndLogTest : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetDoor(); }
  void TearDown() override { testenv::ResetDoor(); }
};

TEST_F(SessionEndLogTest, EachEndLeavesOneLineNamingTheDoorTheCallerAndTheEnd) {
  struct Case {
    const char* how;
    std::function<void(testenv::RemoteCaller&)> end;  // runs until the door ends
  };
  const Case cases[] = {
      {"quit", [](auto&) { bixo::platform::Halt(0); }},
      {"hang-up (carrier lost)",
       [](testenv::RemoteCaller& c) {
         c.HangUp();
         bixo::door::session::CheckSession();
       }},
      {"hang-up (SIGHUP)",
       [](auto&) {
         bixo::platform::InstallSignalHandlers();
         raise(SIGHUP);
         WaitForKeys(1);
       }},
      {"ended by the BBS (SIGTERM)",
       [](auto&) {
         bixo::platform::InstallSignalHandlers();
         raise(SIGTERM);
         WaitForKeys(1);
       }},
      {"time up",
       [](auto&) {
         WritableExitInfo().SetTimeLeft(1);
         WaitForKeys(2);
       }},
      {"inactivity", [](auto&) { WaitForKeys(6); }},
      {"the sysop's key Alt-Q (back to the BBS)",
       [](auto&) { bixo::door::session::QuitToBbs(); }},
      // The hang-up key drops the line; the carrier loss it causes is not a second end.
      {"the sysop's key Alt-H (hang-up)",
       [](auto&) {
         bixo::door::session::HangUp();
         WaitForKeys(1);
       }},
      {"the sysop's key Alt-L (lock-out)",
       [](auto&) { bixo::door::session::LockOut(); }},
      {"run-time error 5",
       [](auto&) { bixo::platform::RunError(bixo::platform::kFileAccessDenied); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    testenv::ResetDoor();
    testenv::BbsTree bbs;
    testenv::RemoteCaller caller;
    ASSERT_TRUE(caller.StartDoor(bbs));
    const std::string name = WritableExitInfo().UserName();
    ASSERT_FALSE(name.empty());
    EXPECT_NE(testenv::RunUntilHalt([&] { c.end(caller); }), -1) << "the door went on";
    const std::string log = bbs.ReadText("RA.LOG");
    EXPECT_EQ(Count(log, " ended for "), 1u) << log;
    EXPECT_NE(log.find(" " + bixo::door::session::DoorName() + " ended for " + name + ": " +
                       c.how + "\r\n"),
              std::string::npos)
        << log;
  }
}

}  // namespace
