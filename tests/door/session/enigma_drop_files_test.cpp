// The drop files that ENiGMA½ really writes (tests/door/session/fixtures/enigma), each started
// as ENiGMA½ starts a door: the file's full path as the only argument, no CONFIG.RA, the line
// named by hand in BIXO_COM1 (its DOOR32.SYS shares no descriptor: handle -1). Each must give
// the caller's session, and without BIXO_COM1 a handle of -1 must say what to set.
#include "door/session/drop_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "door/link/fossil.h"
#include "door/link/line.h"
#include <bixo/platform/files.h>
#include "tests/door/session/door_fixture.h"
#include "tests/support/tree_paths.h"
#include "door/core/library_state_internal.h"
#include "platform/files_internal.h"

namespace sessiontest {
namespace {

using bixo::door::core::BbsKindType;
using bixo::door::core::ExitInfo;
using bixo::door::core::Lib;

std::string Fixture(const std::string& name) {
  std::ifstream in(testenv::SourceDir() + "/tests/door/session/fixtures/enigma/" + name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class EnigmaDropFileTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    unsetenv("BIXO_DROPFILE");
    unsetenv("BIXO_LOG");
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  }
  void TearDown() override {
    bixo::platform::SetProgramArguments({});
    close(sv[0]);
    close(sv[1]);
    DoorFixture::TearDown();
  }
  // The fixture under ENiGMA½'s name in a tree without RemoteAccess files, named as the
  // program's argument.
  void BootWith(const std::string& fixture, const std::string& name) {
    bbs.Put(name, Fixture(fixture));
    ASSERT_FALSE(Fixture(fixture).empty()) << fixture;
    bixo::platform::SetProgramArguments({bbs.dir + name});
    bixo::door::session::InitDoorLibrary();
    bbs.Enter();
  }
  std::string Line() const { return "fd:" + std::to_string(sv[0]); }

  int sv[2] = {-1, -1};
};

TEST_F(EnigmaDropFileTest, EachFileReadsToTheCallersSession) {
  struct Case {
    const char* fixture;
    const char* name;       // as ENiGMA½ names it in its drop folder
    BbsKindType kind;
    const char* userName;
    const char* handle;
    uint16_t baud;
    const char* logged;     // the session's first log line, after the path
  };
  const Case cases[] = {
      {"stdio/DOOR.SYS", "DOOR.SYS", BbsKindType::DoorSys, "Bea Uugmy", "beauugmy", 57600,
       "DOOR.SYS: node 1, line COM1 "},
      {"stdio/door32.sys", "door32.sys", BbsKindType::Door32Sys, "Bea Uugmy", "beauugmy", 65535,
       "door32.sys: node 1, line COM1 "},
      {"socket/door32.sys", "door32.sys", BbsKindType::Door32Sys, "Bea Uugmy", "beauugmy", 65535,
       "door32.sys: node 1, line COM1 "},
      // Its name lines hold the account twice: one name, and it is the handle too.
      {"stdio/DORINFO1.DEF", "DORINFO1.DEF", BbsKindType::DorInfo, "beauugmy", "beauugmy",
       57600, "DORINFO1.DEF: node 1, line COM1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    tree.Put(c.name, Fixture(c.fixture));
    bixo::platform::SetProgramArguments({tree.dir + c.name});
    setenv("BIXO_COM1", Line().c_str(), 1);
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    ASSERT_EQ(Start(), -1) << Screen();
    EXPECT_EQ(Lib.BbsKind, c.kind);
    EXPECT_FALSE(Lib.LocalMode);
    EXPECT_EQ(ExitInfo().UserName(), c.userName);
    EXPECT_EQ(ExitInfo().UserHandle(), c.handle);
    EXPECT_EQ(ExitInfo().Security(), 30);
    EXPECT_EQ(ExitInfo().BaudRate(), c.baud);
    EXPECT_EQ(Lib.NodeNumber, 1);
    EXPECT_TRUE(Lib.AnsiMode);
    EXPECT_FALSE(Lib.AvatarMode);
    EXPECT_EQ(ExitInfo().ScreenLength(), c.kind == BbsKindType::DoorSys ? 25 : 24);
    EXPECT_EQ(ExitInfo().UserLocation(),
              c.kind == BbsKindType::Door32Sys ? "" : "Nergenshuizen");
    // DOOR.SYS gives 256 minutes on line 19 (and 15360 seconds); the others 546.
    EXPECT_EQ(ExitInfo().TimeLeft(), c.kind == BbsKindType::DoorSys ? 256 : 546);
    // The hand-set line is the one opened, whatever the file's comm type and handle.
    EXPECT_EQ(bixo::door::link::line.settingText, Line());
    EXPECT_TRUE(bixo::door::link::CarrierPresent());
    EXPECT_EQ(End(), 0);
    const std::string log = tree.ReadText("prog/bixo.log");
    EXPECT_NE(log.find(tree.dir + c.logged + Line() + " (from BIXO_COM1)"), std::string::npos)
        << log;
    EXPECT_EQ(tree.ReadText(c.name), Fixture(c.fixture)) << "the drop file stays as it was";
  }
}

// Without a hand-set line, ENiGMA½'s DOOR32.SYS names no line: the door says what to set
// rather than failing on descriptor -1.
TEST_F(EnigmaDropFileTest, HandleMinusOneWithoutBixoCom1SaysWhatToSet) {
  unsetenv("BIXO_COM1");
  BootWith("socket/door32.sys", "door32.sys");
  EXPECT_EQ(Start(), 0);
  const std::string log = bbs.ReadText("prog/bixo.log");
  EXPECT_NE(log.find("Bad DOOR32.SYS " + bbs.dir + "door32.sys: line 2 (comm handle) is -1"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("BIXO_COM1"), std::string::npos) << log;
  EXPECT_FALSE(Lib.DoorStarted);
}

// ENiGMA½'s {dropFile} is the bare name, and the door runs elsewhere: the messages and the log
// name the file by its full path, so the sysop sees where the door looked.
TEST_F(EnigmaDropFileTest, ABareNameIsNamedByItsFullPath) {
  setenv("BIXO_COM1", Line().c_str(), 1);
  struct Case {
    bool there;
    const char* logged;  // after the tree's directory
  };
  for (const Case& c : {Case{true, "DOOR.SYS: node 1, line COM1 "},
                        Case{false, "DOOR.SYS: it cannot be read"}}) {
    SCOPED_TRACE(c.logged);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    if (c.there) tree.Put("DOOR.SYS", Fixture("stdio/DOOR.SYS"));
    bixo::platform::SetProgramArguments({"DOOR.SYS"});
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    EXPECT_EQ(Start(), c.there ? -1 : 0) << Screen();
    if (c.there) {
      EXPECT_EQ(End(), 0);
    }
    const std::string log = tree.ReadText("prog/bixo.log");
    EXPECT_NE(log.find(" " + tree.dir + c.logged), std::string::npos) << log;
  }
}

// A DORINFO1.DEF is a drop-file session only when it is named: one lying in the current
// directory belongs to a RemoteAccess tree, and alone it is no BBS.
TEST_F(EnigmaDropFileTest, ADorInfoIsASessionOnlyWhenNamed) {
  bbs.Put("DORINFO1.DEF", Fixture("stdio/DORINFO1.DEF"));
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  EXPECT_EQ(bixo::door::session::FindDropFile().kind, bixo::door::session::DropFileKind::None);
  EXPECT_EQ(Start(), 0);
  EXPECT_NE(Screen().find("No BBS system detected"), std::string::npos) << Screen();
}

// The lines of a DORINFO1.DEF as other BBSes write them: a first and a last name, a COM0
// (local) session, a speed with its settings after it, plain text.
TEST_F(EnigmaDropFileTest, DorInfoFieldsAsOtherBbsesWriteThem) {
  auto lines = [](std::string port, std::string baud, std::string first, std::string last,
                  std::string graphics, std::string minutes) {
    return std::vector<std::string>{"Board", "Sys", "Op", port, baud, "0", first, last,
                                    "Utrecht", graphics, "20", minutes, "-1"};
  };
  using bixo::door::session::DropGraphics;
  using bixo::door::session::ParseDorInfo;
  auto p = ParseDorInfo(lines("COM2", "19200 BAUD,N,8,1", "Jan", "Jansen", "0", "30"));
  ASSERT_TRUE(p.ok) << p.problem;
  EXPECT_EQ(p.session.realName, "Jan Jansen");
  EXPECT_EQ(p.session.comPort, 2);
  EXPECT_EQ(p.session.baud, 19200);
  EXPECT_FALSE(p.session.local);
  EXPECT_EQ(p.session.graphics, DropGraphics::Plain);
  p = ParseDorInfo(lines("COM0", "0", "Jan", "", "1", "30"));
  ASSERT_TRUE(p.ok) << p.problem;
  EXPECT_TRUE(p.session.local);
  EXPECT_EQ(p.session.realName, "Jan");
  EXPECT_EQ(p.session.graphics, DropGraphics::Ansi);

  struct Bad {
    std::vector<std::string> lines;
    const char* problem;
  };
  const Bad bad[] = {
      {{}, "the file is empty"},
      {{"Board", "Sys", "Op", "COM1"}, "it has 4 lines, DORINFO1.DEF has 13"},
      {lines("LPT1", "0", "Jan", "Jansen", "1", "30"),
       "line 4 (port) is \"LPT1\", not COM0 to COM9"},
      {lines("COM1", "2400", "", "", "1", "30"), "lines 7 and 8 give no user name"},
      {lines("COM1", "2400", "Jan", "", "1", "-3"), "line 12 (minutes left) is -3, below 0"},
      {lines("COM1", "2400", "Jan", "", "1", "veel"),
       "line 12 (minutes left) is \"veel\", not a number"},
  };
  for (const Bad& b : bad) {
    auto q = ParseDorInfo(b.lines);
    EXPECT_FALSE(q.ok) << b.problem;
    EXPECT_EQ(q.problem, b.problem);
  }
}

}  // namespace
}  // namespace sessiontest
