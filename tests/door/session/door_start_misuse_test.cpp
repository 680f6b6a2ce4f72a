// A door that skips InitDoorProgram: DoorStart stops it with a message naming the call before
// anything of the session is read or written, whichever part of the start it left out. Each
// case runs in a fresh process (a death test), since the real end of the program is at stake.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/session/door_lifecycle_internal.h"
#include "platform/exit_internal.h"
#include "tests/door/session/door_fixture.h"
#include "tests/support/case_names.h"

namespace sessiontest {
namespace {

struct MisuseCase {
  const char* name;
  std::function<void()> start;  // what the door did before DoorStart
};

class DoorStartMisuseTest : public DoorFixture, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(DoorStartMisuseTest, StopsWithAMessageNamingInitDoorProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  bbs.Write();
  bbs.Enter();
  const std::vector<uint8_t> before = bbs.Read("EXITINFO.BBS");
  ASSERT_FALSE(before.empty());
  EXPECT_EXIT(
      {
        bixo::platform::SetTerminateHook(nullptr);  // the process's own end, as a door has it
        GetParam().start();
        bixo::door::session::DoorStart();
      },
      ::testing::ExitedWithCode(1), "call bixo::door::session::InitDoorProgram\\(\\) first");
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), before) << "session record untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, DoorStartMisuseTest,
    ::testing::Values(
        MisuseCase{"Nothing", [] {}},
        // The library without the end of the program: a key or SIGTERM would end it raw.
        MisuseCase{"LibraryOnly", [] { bixo::door::session::InitDoorLibrary(); }},
        // The end of the program without the library: its exit handler is on no chain.
        MisuseCase{"EndHandlingOnly", [] { bixo::platform::InstallEndOfProgram(); }}),
    testenv::ByName());

}  // namespace
}  // namespace sessiontest
