// The command code of a text runs its line through the sysop's shell: a real program, started
// directly, only when CONFIG.RA allows it, with the caller's name as one argument whatever it
// holds; the door's screen is the same afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <bixo/door/console/output_channel.h>
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/platform/files.h>
#include "platform/screen.h"
#include "tests/support/read_file.h"
#include "tests/door/session/door_fixture.h"
#include "tests/platform/probe_program.h"

namespace sessiontest {
namespace {

using testenv::ReadFile;

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::RaConfig;
using bixo::door::core::WritableRaConfig;

TEST_F(DoorFixture, CommandCodeRunsTheProgramThroughTheShell) {
  bbs.layout.userName = "Eve; $(touch PWNED) `id`";
  Boot();
  ASSERT_EQ(Start(), -1);
  const std::string report = bbs.dir + "probe-report";
  setenv("PROBE_REPORT", report.c_str(), 1);
  setenv("PROBE_DO", "", 1);
  // The code's text has room for 80 characters: the probe by a name in the BBS tree (under
  // TMPDIR), so where the tree is checked out does not matter.
  const std::string probe = bbs.dir + "p";
  ASSERT_EQ(symlink(probe::RunProbePath().c_str(), probe.c_str()), 0);
  bixo::door::console::Write("before");

  // Not allowed by CONFIG.RA: the code is dropped and its text shown.
  WritableRaConfig().SetFlag(bixo::door::core::raconfig::CommandCodeAllowed, false);
  EXPECT_EQ(testenv::RunUntilHalt([&] { bixo::door::console::Write("\x18" + probe + " *F|"); }), -1);
  EXPECT_FALSE(bixo::platform::FileExists(report));

  WritableRaConfig().SetFlag(bixo::door::core::raconfig::CommandCodeAllowed, true);
  bixo::door::console::Write("\r");
  const std::string clean = bixo::platform::ScreenText();
  EXPECT_EQ(testenv::RunUntilHalt([&] { bixo::door::console::Write("\x18" + probe + " x *F|"); }), -1);
  const std::string got = ReadFile(report);
  EXPECT_NE(got.find("arg 1 x\n"), std::string::npos) << got;
  EXPECT_NE(got.find("arg 2 Eve;\n"), std::string::npos) << got;   // *F: the first name
  EXPECT_FALSE(bbs.Exists("PWNED"));
  EXPECT_EQ(bixo::platform::ScreenText(), clean);   // the whole screen is back as it was
  unsetenv("PROBE_REPORT");
  unsetenv("PROBE_DO");
}

}  // namespace
}  // namespace sessiontest
