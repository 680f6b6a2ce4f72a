// Who is on and node messages against real files in a temporary multi-line BBS tree: the
// records as RemoteAccess writes them, the message file where the receiving line looks, and a
// message the door leaves for its own line shown at its next clear screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <bixo/door/console/screen_control.h>
#include <bixo/door/session/bbs_nodes.h>
#include "tests/door/session/door_fixture.h"
#include "door/core/ra_records_internal.h"

namespace sessiontest {
namespace {

namespace session = bixo::door::session;

class BbsNodesTest : public DoorFixture {
 protected:
  void StartMultiLine() {
    bbs.layout.multiLine = true;
    Boot();
    ASSERT_EQ(Start(), -1);
  }
};

TEST_F(BbsNodesTest, WhoIsOnListsEveryNamedLineInTheFilesOrder) {
  bbs.layout.usersOn = {{"Sysop Demo", "Sysop", "Demo City", 1},
                        {"", "", "", 2},  // a line that had a caller and has none now
                        {"Anna Smit", "Anna", "Utrecht", 3}};
  StartMultiLine();
  const std::vector<session::LineUser> on = session::WhoIsOn();
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0].line, 1);
  EXPECT_EQ(on[0].name, "Sysop Demo");
  EXPECT_EQ(on[1].line, 3);
  EXPECT_EQ(on[1].name, "Anna Smit");
  EXPECT_EQ(on[1].alias, "Anna");
  EXPECT_EQ(on[1].city, "Utrecht");
}

TEST_F(BbsNodesTest, WhoIsOnWithoutTheFileOrWithACutRecord) {
  StartMultiLine();
  std::vector<uint8_t> bytes = bbs.Read("USERON.BBS");
  ASSERT_EQ(bytes.size(), 214u);
  bytes.resize(214 + 100, 'x');  // a second record cut short: left out
  bbs.Put("USERON.BBS", bytes);
  EXPECT_EQ(session::WhoIsOn().size(), 1u);
  bbs.Remove("USERON.BBS");
  EXPECT_TRUE(session::WhoIsOn().empty());
}

TEST_F(BbsNodesTest, ANodeMessageGoesToTheLinesFileWhole) {
  StartMultiLine();
  EXPECT_TRUE(session::SendNodeMessage(2, "Hallo Anna!\nZin in een potje?"));
  EXPECT_TRUE(session::SendNodeMessage(2, std::string(300, 'a') + "\x1a" "b\r\n"));
  EXPECT_EQ(bbs.ReadText("NODE2.RA"),
            "Hallo Anna!\r\nZin in een potje?\r\n" + std::string(255, 'a') + "\r\n");
  EXPECT_FALSE(bbs.Exists("NODE1.RA"));
}

TEST_F(BbsNodesTest, ANodeMessageGoesToTheSemaphoreDirectory) {
  std::filesystem::create_directories(bbs.dir + "sem");
  bbs.layout.semaphoreDir = bbs.dir + "sem";
  StartMultiLine();
  ASSERT_TRUE(session::SendNodeMessage(3, "hoi"));
  EXPECT_EQ(bbs.ReadText("sem/NODE3.RA"), "hoi\r\n");
}

TEST_F(BbsNodesTest, NoMessageGoesWhereNoLineCouldReadIt) {
  bbs.layout.multiLine = false;
  Boot();
  ASSERT_EQ(Start(), -1);
  EXPECT_FALSE(session::SendNodeMessage(2, "hoi")) << "a single-line system";
  EXPECT_FALSE(bbs.Exists("NODE2.RA"));
  bixo::door::core::WritableRaConfig().SetFlag(bixo::door::core::raconfig::MultiLine, true);
  EXPECT_FALSE(session::SendNodeMessage(0, "hoi")) << "no line 0";
  EXPECT_FALSE(session::SendNodeMessage(2, "")) << "nothing to say";
  bixo::door::core::WritableRaConfig().SetStr(bixo::door::core::raconfig::SemaphoreDir, bbs.dir + "no/such");
  EXPECT_FALSE(session::SendNodeMessage(2, "hoi")) << "a directory that is not there";
}

// The round trip on one line: the library's own reader finds a message for this node where
// it was written and takes it at the next clear screen.
TEST_F(BbsNodesTest, AMessageForThisLineIsTakenAtTheNextClearScreen) {
  StartMultiLine();
  ASSERT_TRUE(session::SendNodeMessage(bixo::door::core::NodeNumber(), "Bericht van lijn 3"));
  ASSERT_TRUE(bbs.Exists("NODE1.RA"));
  bixo::door::console::DoorClrScr();
  EXPECT_FALSE(bbs.Exists("NODE1.RA")) << "shown and removed";
}

}  // namespace
}  // namespace sessiontest
