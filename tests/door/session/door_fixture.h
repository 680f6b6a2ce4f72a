#pragma once
// A door library reset for each test, with a temporary BBS tree to start it in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/session/door_lifecycle_internal.h"
#include <bixo/platform/exit.h>
#include "platform/screen.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/test_env.h"

namespace sessiontest {

class DoorFixture : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetDoor(); }
  void TearDown() override {
    unsetenv("BIXO_COM1");
    testenv::ResetDoor();
  }

  // Writes the tree, initialises the library and makes the tree (or sub) the start directory.
  void Boot(const std::string& sub = "") {
    bbs.Write();
    bixo::door::session::InitDoorLibrary();
    bbs.Enter(sub);
  }
  // DoorStart; the exit code when it ended the program, -1 when it returned.
  int Start() { return testenv::RunUntilHalt([] { bixo::door::session::DoorStart(); }); }
  // Ends the program the normal way (the exit chain runs); the exit code.
  int End() { return testenv::RunUntilHalt([] { bixo::platform::Halt(0); }); }
  std::string Screen() const { return bixo::platform::ScreenText(); }

  testenv::BbsTree bbs;
};

}  // namespace sessiontest
