// A run-time error in a door without a sysop screen, with standard error held in a file: the
// error's line reaches standard error exactly once, after the one line that says why there is
// no screen, whether a file takes the log or none does, and also when the error comes in the
// door's own start-up, before DoorStart.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/core/library_state_internal.h"
#include "door/session/door_lifecycle_internal.h"
#include "door/session/door_log_internal.h"
#include "door/session/sysop_notice.h"
#include <bixo/door/core/ra_records.h>
#include <bixo/door/session/door_log.h>
#include <bixo/door/session/door_lifecycle.h>
#include <bixo/platform/exit.h>
#include "tests/support/bbs_tree.h"
#include "tests/support/read_file.h"
#include "tests/support/remote_caller.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_env.h"

namespace {

using bixo::door::session::DoorName;

constexpr const char* kReason = "standard output is not a terminal";

// Standard error goes to a file while this lives.
struct StandardErrorFile {
  explicit StandardErrorFile(std::string p) : path(std::move(p)) {
    std::fflush(stderr);
    saved = dup(2);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StandardErrorFile() { Restore(); }
  // Standard error back; what went to the file.
  std::string Restore() {
    if (saved >= 0) {
      std::fflush(stderr);
      dup2(saved, 2);
      close(saved);
      saved = -1;
    }
    return testenv::ReadFile(path);
  }
  std::string path;
  int saved = -1;
};

size_t Count(const std::string& s, const std::string& text) {
  size_t n = 0;
  for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

std::string HeadlessLine() {
  return DoorName() + ": No sysop screen (" + kReason +
         "): the sysop's messages go to standard error and the log\n";
}

class HeadlessRuntimeError : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetDoor(); }
  void TearDown() override {
    unsetenv("BIXO_LOG");
    testenv::ResetDoor();
  }
  testenv::TempDir tmp{"bixo-headless-"};
};

// In a session: the error's line and its cause once on standard error, the cause inside it;
// the log file, when there is one, has each once as well.
TEST_F(HeadlessRuntimeError, InASessionItsLineReachesStandardErrorOnce) {
  struct Case {
    const char* label;
    bool logFile;  // false: no file takes the log (its lines go to the sysop's terminal)
  };
  for (const Case& c : {Case{"a log file", true}, Case{"no file takes the log", false}}) {
    SCOPED_TRACE(c.label);
    testenv::ResetDoor();
    testenv::BbsTree bbs;
    testenv::RemoteCaller caller;
    ASSERT_TRUE(caller.StartDoor(bbs));
    bixo::door::session::SetNoSysopScreen(kReason);
    if (!c.logFile) bixo::door::session::SetLogToSysopOnly();
    StandardErrorFile err(tmp.path + "err");
    EXPECT_EQ(testenv::RunUntilHalt([] {
                bixo::door::session::LogEndCause("The score table /x/raptoets.sco is short");
                bixo::platform::RunError(100);
              }),
              100);
    const std::string text = err.Restore();
    EXPECT_EQ(text.rfind(HeadlessLine(), 0), 0u) << text;
    EXPECT_EQ(Count(text, HeadlessLine()), 1u) << text;
    EXPECT_EQ(Count(text, "Runtime error 100 at "), 1u) << text;
    EXPECT_EQ(Count(text, "raptoets.sco is short"), 1u) << text;
    EXPECT_NE(text.find(" within door, back to the BBS. (The score table /x/raptoets.sco is "
                        "short)\n"),
              std::string::npos)
        << text;
    if (c.logFile) {
      const std::string log = bbs.ReadText("RA.LOG");
      EXPECT_EQ(Count(log, "Runtime error 100 at "), 1u) << log;
      EXPECT_EQ(Count(log, "raptoets.sco is short"), 1u) << log;
    }
  }
}

// Before DoorStart: standard error gets the line without a screen, BIXO_LOG too when it is set;
// with a screen the platform's line below it is the trace and standard error stays quiet.
TEST_F(HeadlessRuntimeError, BeforeDoorStartItReachesStandardErrorAndTheKnownLog) {
  struct Case {
    const char* label;
    bool screen;
    bool bixoLog;
  };
  const Case cases[] = {
      {"headless with BIXO_LOG", false, true},
      {"headless without a log", false, false},
      {"with a sysop screen", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testenv::ResetDoor();
    const std::string log = tmp.path + c.label + ".log";
    if (c.bixoLog) setenv("BIXO_LOG", log.c_str(), 1);
    else unsetenv("BIXO_LOG");
    bixo::door::session::InitDoorLibrary();
    if (!c.screen) bixo::door::session::SetNoSysopScreen(kReason);
    StandardErrorFile err(tmp.path + "err");
    EXPECT_EQ(testenv::RunUntilHalt([] { bixo::platform::RunError(2); }), 2);
    const std::string text = err.Restore();
    const std::string logText = testenv::ReadFile(log);
    if (c.screen) {
      EXPECT_EQ(text, "");
      EXPECT_EQ(logText, "");
      continue;
    }
    EXPECT_EQ(text.rfind(HeadlessLine(), 0), 0u) << text;
    EXPECT_EQ(Count(text, "Runtime error 2 at "), 1u) << text;
    EXPECT_NE(text.find(" within door, back to the BBS.\n"), std::string::npos) << text;
    if (c.bixoLog) {
      EXPECT_EQ(Count(logText, "Runtime error 2 at "), 1u) << logText;
      EXPECT_EQ(Count(logText, "No sysop screen (" + std::string(kReason) + ")"), 1u) << logText;
    }
    EXPECT_EQ(logText.find(" ended"), std::string::npos) << "no session, no end line: " << logText;
  }
}

}  // namespace
