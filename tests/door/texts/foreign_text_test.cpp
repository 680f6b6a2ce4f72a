// Text that another caller wrote (a node message) on a remote session: its colours and fields
// are shown, but its command line, file display, waits and hang-up do nothing on this node (the
// text of a code that does nothing is shown as plain text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include <bixo/door/texts/file_display.h>
#include "door/texts/prompts.h"
#include "door/texts/texts_hooks.h"
#include <bixo/platform/clock.h>
#include "platform/keyboard.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/remote_caller.h"
#include "tests/support/test_env.h"
#include "door/texts/file_display_internal.h"

namespace {

using bixo::door::core::Lib;
using bixo::door::core::RaConfig;
using bixo::door::core::WritableRaConfig;

std::vector<std::string> ran;
void RecordCommand(const std::string& line) { ran.push_back(line); }
constexpr bixo::door::texts::TextsHooks kRecordingShell{nullptr, RecordCommand};

TEST(ForeignText, HostileNodeMessageDoesNothingOnTheDoor) {
  testenv::ResetDoor();
  testenv::BbsTree bbs;
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs));
  ran.clear();
  // Everything a trusted text could do is live: the command code is allowed, a shell is there.
  WritableRaConfig().SetFlag(bixo::door::core::raconfig::CommandCodeAllowed, true);
  bixo::door::texts::SetTextsHooks(&kRecordingShell);
  bbs.Put("SECRET.ASC", "the sysop's secret");
  bbs.Put("NODE" + std::to_string(Lib.NodeNumber) + ".RA",
          "Hi\x18rm -rf / ; $(touch PWNED) `id`|there\r\n"
          "\x0B!/etc/passwd|\x0B!SECRET|\x01\x17\x0BX\x0B]065\r\n"
          "`A12:red \x06" "A`A7:\x0B...W|\r\n"
          "tail\x06");
  const uint32_t ticks = bixo::platform::BiosTicks();
  bixo::platform::ScriptKeys("\r");   // the Enter that the message's ^A waits for

  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::console::DoorClrScr(); }), -1);
  EXPECT_FALSE(bbs.Exists("NODE" + std::to_string(Lib.NodeNumber) + ".RA"));
  // The door goes on: the line is up, and the next text is the door's own again.
  EXPECT_TRUE(bixo::door::link::CarrierPresent());
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::console::Write("|still here\x06" "A"); }), -1);
  bixo::door::link::FlushTransmit();
  const std::string got = caller.Available();

  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(bbs.Exists("PWNED"));
  EXPECT_EQ(got.find("root:"), std::string::npos) << got;
  EXPECT_EQ(got.find("secret"), std::string::npos) << got;
  EXPECT_LT(bixo::platform::BiosTicks() - ticks, 18u);   // no second's pause
  // What stays: text, colours, fields and prompts.
  EXPECT_NE(got.find("Hirm -rf / ; $(touch PWNED) `id`|there"), std::string::npos) << got;
  EXPECT_NE(got.find("\x1b[31mred Sysop Demo"), std::string::npos) << got;
  // The prompt's own colour code takes effect rather than being shown.
  EXPECT_NE(got.find("\x1b[1;33mWARNING -- Time remaining:"), std::string::npos) << got;
  EXPECT_NE(got.find(" 01|"), std::string::npos) << got;
  // The message's unfinished code is dropped with it, not carried into the door's text.
  EXPECT_NE(got.find("|still hereSysop Demo"), std::string::npos) << got;
  EXPECT_FALSE(bixo::door::texts::fileDisplay.FileDisplayActive);
  bixo::door::texts::SetTextsHooks(nullptr);
}

}  // namespace
