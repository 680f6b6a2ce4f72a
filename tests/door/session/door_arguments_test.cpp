// Which argument of a door's command line is its drop file, and which are named as not used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/session/door_arguments.h"
#include <bixo/platform/files.h>
#include "tests/support/test_env.h"
#include "platform/files_internal.h"

namespace {

// Each row pairs a command line with the split expected from it, and one test body installs the
// row's arguments, reads them back and compares both results. A drop file is expected only when
// exactly one path is given.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> args;
  std::string dropFile;
  // Order counts: options come first, then surplus paths, so a, -N1, b gives -N1, a, b.
  std::vector<std::string> unused;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing row would print as raw
// bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class DoorArgumentsSorted : public ::testing::TestWithParam<ArgumentsCase> {
 protected:
  void SetUp() override { testenv::ResetDoor(); }
  void TearDown() override { testenv::ResetDoor(); }
};

TEST_P(DoorArgumentsSorted, DropFileAndUnused) {
  const ArgumentsCase& c = GetParam();
  // Must precede ReadDoorArguments, which takes no parameter.
  bixo::platform::SetProgramArguments(c.args);
  const bixo::door::session::DoorArguments a = bixo::door::session::ReadDoorArguments();
  EXPECT_EQ(a.dropFile, c.dropFile);
  EXPECT_EQ(a.unused, c.unused);
}

// A "--" makes the dashed argument after it a path and is not itself listed as unused. Row names
// become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoorArgumentsSorted,
    ::testing::Values(
        ArgumentsCase{"None", {}, "", {}},
        ArgumentsCase{"RemoteAccessNode", {"-N1"}, "", {"-N1"}},
        ArgumentsCase{"DropFile", {"/bbs/node1/DOOR32.SYS"}, "/bbs/node1/DOOR32.SYS", {}},
        ArgumentsCase{"OptionBeforeDropFile", {"-N1", "DORINFO1.DEF"}, "DORINFO1.DEF", {"-N1"}},
        ArgumentsCase{"OptionAfterDropFile", {"DOOR.SYS", "--colour"}, "DOOR.SYS", {"--colour"}},
        ArgumentsCase{"HelpBesideAnother", {"x", "--help"}, "x", {"--help"}},
        ArgumentsCase{"OptionsBeforePaths", {"a", "-N1", "b"}, "", {"-N1", "a", "b"}},
        ArgumentsCase{"DashedPathAfterDashes", {"--", "-node1/DOOR.SYS"}, "-node1/DOOR.SYS", {}},
        ArgumentsCase{"TwoPathsNeither", {"DOOR.SYS", "DOOR32.SYS"}, "", {"DOOR.SYS", "DOOR32.SYS"}},
        ArgumentsCase{"LoneDashIsAPath", {"-"}, "-", {}},
        ArgumentsCase{"EmptySkipped", {"", "DOOR.SYS"}, "DOOR.SYS", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
