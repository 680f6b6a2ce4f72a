// The program's start in a demo BBS tree: DoorStart, status page 1, the status line locked,
// the title screen and the menu; "4" ends it with exit code 0.
#include <gtest/gtest.h>

#include <fstream>

#include "door/core/library_state_internal.h"
#include "door/session/door_lifecycle_internal.h"
#include "game/program_flow.h"
#include "tests/game/game_fixture.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/test_env.h"

namespace gametest {
namespace {

class GameStart : public GameTest {};

TEST_F(GameStart, DoorStartStatusLineTitleScreenAndMenu) {
  testenv::BbsTree bbs;
  bbs.Write();
  testenv::ResetDoor();
  WatchWaits();
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  std::ofstream(bixo::door::core::Lib.ProgramDir + "raptoets.dat", std::ios::binary)
      << "WOORDEN\r\nkat\r\nEINDE\r\n";
  bool atMenu = false;
  onWait = [&] {
    if (atMenu || RowText(21, 2, 14) != "1. Start spel") return;
    atMenu = true;
    EXPECT_TRUE(bixo::door::core::Lib.DoorStarted);
    EXPECT_TRUE(bixo::door::core::Lib.StatusLineLocked);
    EXPECT_EQ(RowText(2, 10, 28), "RapToets 2000 V1.00");
    EXPECT_EQ(CharAt(1, 5), 0xC9);
    EXPECT_EQ(RowText(24, 1, 10), "Sysop Demo");  // status page 1: the caller
    Type("4");
  };
  EXPECT_EQ(testenv::RunUntilHalt(game::RunRapToets), 0);
  EXPECT_TRUE(atMenu);
}

}  // namespace
}  // namespace gametest
