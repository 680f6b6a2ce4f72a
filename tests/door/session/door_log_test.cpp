// The door's log lines in the BBS's log file.
#include <gtest/gtest.h>

#include <bixo/door/session/door_log.h>
#include "tests/door/session/door_fixture.h"
#include "door/core/library_state_internal.h"
#include "door/core/ra_records_internal.h"

namespace sessiontest {
namespace {

using bixo::door::core::Lib;
using bixo::door::core::RaConfig;
using bixo::door::core::WritableRaConfig;

struct LogCase {
  const char* name;
  bool shortStyle;
  uint8_t node;
  const char* logName;   // in CONFIG.RA, relative to the tree
  const char* fileName;  // the file that gets the line
  const char* line;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class LogTest : public DoorFixture, public ::testing::WithParamInterface<LogCase> {};

// Both line forms, node numbers in the name and in the line, the name upper-cased.
TEST_P(LogTest, LineFormAndFileName) {
  const LogCase& c = GetParam();
  bbs.Write();
  bbs.Enter();
  WritableRaConfig().SetLogFileName(bbs.dir + c.logName);
  WritableRaConfig().SetFlag(bixo::door::core::raconfig::ShortLogStyle, c.shortStyle);
  Lib.NodeNumber = c.node;
  EXPECT_EQ(bixo::door::session::WriteLog("Carrier lost."), 0);
  EXPECT_EQ(bbs.ReadText(c.fileName), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogTest,
    ::testing::Values(
        LogCase{"LongNode1", false, 1, "ra.log", "RA.LOG", "> 22-Dec 12:00:00 RA01 Carrier lost.\r\n"},
        LogCase{"LongNode7", false, 7, "RA.LOG", "RA.LOG", "> 22-Dec 12:00:00 RA07 Carrier lost.\r\n"},
        LogCase{"LongNode12", false, 12, "RA.LOG", "RA.LOG", "> 22-Dec 12:00:00 RA12 Carrier lost.\r\n"},
        LogCase{"LongNode100", false, 100, "RA.LOG", "RA.LOG",
                "> 22-Dec 12:00:00 RA100 Carrier lost.\r\n"},
        LogCase{"Short", true, 7, "RA.LOG", "RA.LOG", "> 12:00:00  Carrier lost.\r\n"},
        LogCase{"NodeInName", false, 3, "node*N.log", "NODE3.LOG",
                "> 22-Dec 12:00:00 RA03 Carrier lost.\r\n"},
        LogCase{"OnlyFirstStar", true, 3, "n*N*N.log", "N3*N.LOG", "> 12:00:00  Carrier lost.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

using LogFileTest = DoorFixture;

// A missing file is created; an existing one only grows; a missing directory loses the line.
TEST_F(LogFileTest, AppendsOrCreates) {
  bbs.Write();
  bbs.Enter();
  WritableRaConfig().SetLogFileName(bbs.dir + "RA.LOG");
  bbs.Put("RA.LOG", std::string("+ earlier line\r\n"));
  bixo::door::session::WriteLog("one");
  bixo::door::session::WriteLog("two");
  EXPECT_EQ(bbs.ReadText("RA.LOG"),
            "+ earlier line\r\n> 22-Dec 12:00:00 RA01 one\r\n> 22-Dec 12:00:00 RA01 two\r\n");

  WritableRaConfig().SetLogFileName(bbs.dir + "nodir/RA.LOG");
  EXPECT_NE(bixo::door::session::WriteLog("lost"), 0);
  EXPECT_FALSE(bbs.Exists("nodir"));
}

}  // namespace
}  // namespace sessiontest
