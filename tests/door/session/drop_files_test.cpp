// DOOR32.SYS and DOOR.SYS sessions started in a temporary node directory without CONFIG.RA:
// where the file is found, what the session record gets, the line it names, and the bad files
// that end the door with a message and exit code 0.
#include "platform/exit_internal.h"
#include "door/session/drop_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "door/link/fossil.h"
#include "door/link/line.h"
#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>
#include "tests/door/session/door_fixture.h"
#include "door/core/library_state_internal.h"
#include "platform/files_internal.h"

namespace sessiontest {
namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::Lib;
using bixo::door::session::DropFileKind;
using bixo::door::session::DropGraphics;

// Lines joined with CR LF, as BBSes write them.
std::string Lines(const std::vector<std::string>& lines) {
  // Each element gets its own CR LF, the last one too, so the element count is the file's line
  // count. An empty list gives an empty string.
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A DOOR32.SYS of a local caller; fields replaced by line number (1-based).
std::string Door32(std::vector<std::pair<int, std::string>> changes = {}) {
  std::vector<std::string> l = {"0", "0", "38400", "Mystic 1.12", "7", "Jan Jansen", "Jantje",
                                "50", "42", "1", "3"};
  // Line numbers count from 1 and the vector from 0, so {10, "2"} lands in l[9]. The index is not
  // checked: n must lie between 1 and 11. If a line is given twice, the later pair wins.
  for (auto& [n, v] : changes) l[size_t(n - 1)] = v;
  return Lines(l);
}

// A DOOR.SYS of 52 lines (or the older 31) of a local caller; fields replaced by line number.
std::string DoorSys(size_t count = 52, std::vector<std::pair<int, std::string>> changes = {}) {
  std::vector<std::string> l(52, "");
  l[0] = "COM0:";
  l[1] = "0";
  l[3] = "2";
  l[9] = "Piet Puk";
  l[10] = "Utrecht";
  l[11] = "030-1234567";
  l[12] = "030-7654321";
  l[14] = "30";
  l[15] = "17";
  l[16] = "12-20-2026";
  l[17] = "1500";
  l[18] = "25";
  l[19] = "GR";
  l[20] = "23";
  l[24] = "01-01-27";
  l[25] = "12";
  l[31] = "05-06-70";
  l[35] = "Pietje";
  l[44] = "21:15";
  // Changes go in while the vector still has its 52 lines, so n may be 1 to 52 whatever the count.
  // A change to a line beyond the count is then cut off by the resize.
  for (auto& [n, v] : changes) l[size_t(n - 1)] = v;
  // Keeps the first count lines: 31 gives the older form, and 20 gives a file that fits neither
  // form.
  l.resize(count);
  return Lines(l);
}

// Sessions that start from a drop file instead of RemoteAccess's files. The fixture's tree gets no
// CONFIG.RA unless a test calls bbs.Write(). Tests that loop over cases make a tree of their own
// for each case and leave the fixture's alone.
class DropFileTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    // Both variables change what the tests look at: the first says where the drop file is
    // searched, the second where the log goes. Values from the shell that runs the tests must not
    // reach them.
    unsetenv("BIXO_DROPFILE");
    unsetenv("BIXO_LOG");
  }
  void TearDown() override {
    unsetenv("BIXO_DROPFILE");
    unsetenv("BIXO_LOG");
    // Closing here rather than in the tests also covers a test that a failed ASSERT leaves early.
    for (int fd : fds) close(fd);
    DoorFixture::TearDown();
  }
  // The tree without any RemoteAccess file, entered; the drop file put there first.
  void BootWith(const std::string& name, const std::string& bytes) {
    // With an empty name no file is put, for tests where the drop file has to be absent.
    if (!name.empty()) bbs.Put(name, bytes);
    bixo::door::session::InitDoorLibrary();
    bbs.Enter();
  }
  std::string Log() const { return bbs.ReadText("prog/bixo.log"); }

  // Descriptors a test opened and TearDown closes. Tests assign the whole list, so a second
  // assignment in one test would drop the first pair without closing it.
  std::vector<int> fds;
};

// ---- where the drop file is -----------------------------------------------------------------

TEST_F(DropFileTest, FoundByArgumentEnvironmentOrInTheCurrentDirectoryWhateverTheCase) {
  struct Case {
    const char* name;
    // An entry without "=" gets its content from its name: any of three spellings of door.sys
    // gives a DOOR.SYS, everything else a DOOR32.SYS. "drop.txt=doorsys" puts DOOR.SYS content
    // under a name that says nothing about it.
    std::vector<std::string> files;  // put in the tree: "name=content-kind"
    std::vector<std::string> args;   // relative to the tree
    const char* env;                 // BIXO_DROPFILE, relative to the tree
    DropFileKind kind;
    const char* found;               // file name found, relative to the tree
  };
  const Case cases[] = {
      {"door32 here", {"door32.sys"}, {}, nullptr, DropFileKind::Door32Sys, "door32.sys"},
      {"door.sys here, upper case", {"DOOR.SYS"}, {}, nullptr, DropFileKind::DoorSys, "DOOR.SYS"},
      {"door32 before door.sys", {"Door.Sys", "Door32.Sys"}, {}, nullptr, DropFileKind::Door32Sys,
       "Door32.Sys"},
      {"argument names the file", {"door32.sys", "node/DOOR.SYS"}, {"node/door.sys"}, nullptr,
       DropFileKind::DoorSys, "node/DOOR.SYS"},
      {"argument names a directory", {"door.sys", "node/door32.sys"}, {"node"}, nullptr,
       DropFileKind::Door32Sys, "node/door32.sys"},
      {"environment", {"door.sys", "node/door32.sys"}, {}, "node/DOOR32.SYS",
       DropFileKind::Door32Sys, "node/door32.sys"},
      {"argument before environment", {"a/door.sys", "b/door32.sys"}, {"a"}, "b",
       DropFileKind::DoorSys, "a/door.sys"},
      {"another name, door.sys by its first line", {"drop.txt=doorsys"}, {"drop.txt"}, nullptr,
       DropFileKind::DoorSys, "drop.txt"},
      {"another name, door32 by its first line", {"drop.txt"}, {"drop.txt"}, nullptr,
       DropFileKind::Door32Sys, "drop.txt"},
      {"nothing", {}, {}, nullptr, DropFileKind::None, ""},
      {"two arguments are no drop file's path", {}, {"x", "y"}, nullptr, DropFileKind::None, ""},
      {"a path that starts with - after --", {"door.sys", "-n1/door32.sys"}, {"--", "-n1"},
       nullptr, DropFileKind::Door32Sys, "-n1/door32.sys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    // Taken by value because the part from "=" on is cut off below, while the case table is const.
    for (std::string f : c.files) {
      bool doorSys = f.find("door.sys") != std::string::npos ||
                     f.find("DOOR.SYS") != std::string::npos ||
                     f.find("Door.Sys") != std::string::npos;
      if (size_t eq = f.find('='); eq != std::string::npos) {
        doorSys = f.substr(eq + 1) == "doorsys";
        f = f.substr(0, eq);
      }
      if (size_t slash = f.find('/'); slash != std::string::npos)
        std::system(("mkdir -p '" + tree.dir + f.substr(0, slash) + "'").c_str());
      tree.Put(f, doorSys ? DoorSys() : Door32());
    }
    std::vector<std::string> args;
    // A lone "--" has to arrive as it is, since with the tree's path in front it would be just
    // another path. The other arguments become full paths, so they do not depend on the current
    // directory.
    for (const auto& a : c.args) args.push_back(a == "--" ? a : tree.dir + a);
    bixo::platform::SetProgramArguments(args);
    // The environment outlives a pass of the loop, so a case without a value must remove the one
    // an earlier case set.
    if (c.env) setenv("BIXO_DROPFILE", (tree.dir + c.env).c_str(), 1);
    else unsetenv("BIXO_DROPFILE");
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    // The search is called directly, without a door start, so the files' content matters here only
    // where the name does not tell the kind.
    auto where = bixo::door::session::FindDropFile();
    EXPECT_EQ(where.kind, c.kind);
    if (c.kind != DropFileKind::None) {
      EXPECT_EQ(where.path, tree.dir + c.found);
    }
  }
}

// ---- the session from the file --------------------------------------------------------------

TEST_F(DropFileTest, Door32SysFillsTheSessionRecordAndWritesNothingBack) {
  setenv("BIXO_LOG", (bbs.dir + "own.log").c_str(), 1);
  BootWith("DOOR32.SYS", Door32({{10, "2"}}));
  // Start gives -1 when the start did not end the program, and otherwise the exit code, as the
  // tests with bad files show with 0. The screen is printed on failure because the door explains
  // itself there.
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_EQ(Lib.BbsKind, bixo::door::core::BbsKindType::Door32Sys);
  EXPECT_TRUE(Lib.LocalMode);
  EXPECT_EQ(bixo::door::link::fossil.FossilPort, 255) << "a local session opens no line";
  EXPECT_EQ(ExitInfo().UserName(), "Jan Jansen");
  EXPECT_EQ(ExitInfo().UserHandle(), "Jantje");
  EXPECT_EQ(ExitInfo().Security(), 50);
  EXPECT_EQ(ExitInfo().TimeLeft(), 42);
  EXPECT_EQ(ExitInfo().UserRecordNumber(), 7);
  // No line of this DOOR32.SYS holds 24. It is the same length a DOOR.SYS session gets when its
  // own value is out of range.
  EXPECT_EQ(ExitInfo().ScreenLength(), 24);
  EXPECT_EQ(ExitInfo().StatusLinePage(), 1);
  EXPECT_EQ(Lib.NodeNumber, 3);
  EXPECT_TRUE(Lib.AvatarMode);
  EXPECT_FALSE(Lib.AnsiMode);
  bixo::door::session::WriteLog("Hello");
  EXPECT_EQ(End(), 0);
  EXPECT_NE(bbs.ReadText("own.log").find(" RA03 Hello\r\n"), std::string::npos);
  // Nothing of RemoteAccess's is created, and the drop file stays as it was.
  EXPECT_EQ(bbs.ReadText("DOOR32.SYS"), Door32({{10, "2"}}));
  for (const char* f : {"EXITINFO.BBS", "USERDOES.3", "UserDoes.3", "PAGESTAT.RA"})
    EXPECT_FALSE(bbs.Exists(f)) << f;
}

TEST_F(DropFileTest, DoorSysFillsTheSessionRecordInBothForms) {
  for (size_t count : {size_t(52), size_t(31)}) {
    SCOPED_TRACE(count);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    tree.Put("DOOR.SYS", DoorSys(count));
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    ASSERT_EQ(Start(), -1) << Screen();
    EXPECT_EQ(Lib.BbsKind, bixo::door::core::BbsKindType::DoorSys);
    EXPECT_TRUE(Lib.LocalMode);
    EXPECT_EQ(ExitInfo().UserName(), "Piet Puk");
    // The handle is on line 36, only in the 52-line form.
    EXPECT_EQ(ExitInfo().UserHandle(), count == 52 ? "Pietje" : "Piet Puk");
    EXPECT_EQ(ExitInfo().UserLocation(), "Utrecht");
    EXPECT_EQ(ExitInfo().VoicePhone(), "030-1234567");
    EXPECT_EQ(ExitInfo().DataPhone(), "030-7654321");
    EXPECT_EQ(ExitInfo().Security(), 30);
    EXPECT_EQ(ExitInfo().TimesCalled(), 17);
    // The file gives the year in four digits, 12-20-2026, and the record keeps two.
    EXPECT_EQ(ExitInfo().LastCallDate(), "12-20-26");
    EXPECT_EQ(ExitInfo().TimeLeft(), 25);
    EXPECT_EQ(ExitInfo().ScreenLength(), 23);
    EXPECT_EQ(ExitInfo().SubscriptionDate(), "01-01-27");
    EXPECT_EQ(ExitInfo().UserRecordNumber(), 12);
    EXPECT_EQ(ExitInfo().BirthDate(), count == 52 ? "05-06-70" : "");
    EXPECT_EQ(ExitInfo().LastCallTime(), count == 52 ? "21:15" : "");
    EXPECT_TRUE(Lib.AnsiMode);
    EXPECT_EQ(Lib.NodeNumber, 2);
    EXPECT_EQ(End(), 0);
    EXPECT_FALSE(tree.Exists("EXITINFO.BBS"));
  }
}

TEST_F(DropFileTest, FieldsLeftEmptyOrOutOfRangeTakeALocalSessionsValues) {
  struct Case {
    const char* name;
    std::string file;
    // Runs between Start and End, while the session record and Lib still hold what the drop file
    // gave.
    std::function<void()> check;
  };
  const Case cases[] = {
      {"door.sys: seconds when the minutes are empty, no graphics", DoorSys(52, {{19, ""}, {20, "NG"}}),
       [] {
         EXPECT_EQ(ExitInfo().TimeLeft(), 25);
         EXPECT_FALSE(Lib.AnsiMode);
         EXPECT_FALSE(Lib.AvatarMode);
       }},
      {"door.sys: node, screen length and security out of range or empty",
       DoorSys(52, {{4, "0"}, {21, "999"}, {15, ""}, {10, ""}}),
       [] {
         EXPECT_EQ(Lib.NodeNumber, 1);
         EXPECT_EQ(ExitInfo().ScreenLength(), 24);
         EXPECT_EQ(ExitInfo().Security(), 0);
         EXPECT_EQ(ExitInfo().UserName(), "Pietje") << "the handle stands in for the name";
       }},
      {"door.sys: 7E is ANSI, zero minutes give one", DoorSys(52, {{20, "7E"}, {19, "0"}}),
       [] {
         EXPECT_TRUE(Lib.AnsiMode);
         // Zero minutes is raised to one and the session starts. A negative time is treated
         // differently: it ends the door, as the bad-file cases below show.
         EXPECT_EQ(ExitInfo().TimeLeft(), 1);
       }},
      {"door.sys: a port at speed 0 is a local session", DoorSys(52, {{1, "COM2:"}, {2, "0"}}),
       [] {
         EXPECT_TRUE(Lib.LocalMode);
         EXPECT_EQ(bixo::door::link::fossil.FossilPort, 255) << "a local session opens no line";
       }},
      {"door32: garbage speed, security and node; RIP is ANSI",
       Door32({{3, "fast"}, {8, "x"}, {10, "3"}, {11, "-4"}, {6, ""}}),
       [] {
         EXPECT_EQ(ExitInfo().Security(), 0);
         EXPECT_EQ(Lib.NodeNumber, 1);
         EXPECT_TRUE(Lib.AnsiMode);
         EXPECT_EQ(ExitInfo().UserName(), "Jantje");
       }},
      {"door32: plain ASCII, LF line ends", "0\n0\n0\nBBS\n1\nA B\n\n10\n5\n0\n1\n",
       [] {
         EXPECT_FALSE(Lib.AnsiMode);
         EXPECT_EQ(ExitInfo().UserHandle(), "A B");
         EXPECT_EQ(ExitInfo().TimeLeft(), 5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    // The rfind from position 0 tests whether the content begins with COM. That holds for the
    // DOOR.SYS cases in this table, while the DOOR32.SYS ones begin with a digit.
    tree.Put(c.file.rfind("COM", 0) == 0 ? "DOOR.SYS" : "DOOR32.SYS", c.file);
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    ASSERT_EQ(Start(), -1) << Screen();
    c.check();
    EXPECT_EQ(End(), 0);
  }
}

// ---- the line ----------------------------------------------------------------------------

TEST_F(DropFileTest, Door32SocketIsTheLineSpeakingTelnetUnlessBixoCom1SaysOtherwise) {
  // sv[0] is the end the door gets, by its number, as a BBS would hand over its socket. sv[1]
  // plays the caller and has to stay open, since closing it would look like a hang-up and
  // CarrierPresent would fail.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  fds = {sv[0], sv[1]};
  const std::string handle = std::to_string(sv[0]);
  struct Case {
    // The start of the BIXO_COM1 value, to which the socket's number is added. With nullptr the
    // variable is removed and the drop file alone decides.
    const char* com1;
    const char* setting;
    bool telnet;
  };
  const Case cases[] = {{nullptr, "telnet:", true}, {"fd:", "fd:", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    tree.Put("DOOR32.SYS", Door32({{1, "2"}, {2, handle}, {3, "115200"}}));
    if (c.com1) setenv("BIXO_COM1", (c.com1 + handle).c_str(), 1);
    else unsetenv("BIXO_COM1");
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    ASSERT_EQ(Start(), -1) << Screen();
    EXPECT_FALSE(Lib.LocalMode);
    // 115200 does not fit in 16 bits. Plain truncation would give 115200 - 65536 = 49664, a
    // believable but wrong speed, hence the limit of 65535.
    EXPECT_EQ(ExitInfo().BaudRate(), 65535) << "a speed above 16 bits is kept as the highest";
    EXPECT_EQ(bixo::door::link::line.settingText, c.setting + handle);
    EXPECT_EQ(bixo::door::link::line.telnet, c.telnet);
    EXPECT_TRUE(bixo::door::link::CarrierPresent());
    EXPECT_EQ(End(), 0);
    // fcntl with F_GETFD gives -1 for a closed descriptor. The second case uses the same socket
    // again, so End must not have closed it in the first.
    EXPECT_NE(fcntl(sv[0], F_GETFD), -1) << "the BBS's socket stays open";
  }
  unsetenv("BIXO_COM1");
}

// ---- the session's log ----------------------------------------------------------------------

// Without BIXO_LOG the log is bixo.log in the door's data directory, else beside the program,
// else the sysop's terminal alone; its first line names the drop file and the line opened.
TEST_F(DropFileTest, TheLogGoesWhereTheDoorCanWriteAndNamesTheFileAndTheLine) {
  struct Case {
    const char* name;
    const char* dataDir;      // relative to the tree; nullptr: the door names none
    const char* logFile;      // where the lines land; nullptr: the sysop's terminal
  };
  const Case cases[] = {
      {"the data directory", "data/", "data/bixo.log"},
      {"no data directory named", nullptr, "prog/bixo.log"},
      {"a data directory that is missing", "gone/", "prog/bixo.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    std::system(("mkdir -p '" + tree.dir + "data'").c_str());
    tree.Put("DOOR.SYS", DoorSys());
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    // Has to be set before Start, because the log's first line is written during the start.
    // "gone/" is not created, which sends that case on to the program's directory.
    if (c.dataDir) Lib.DataDir = tree.dir + c.dataDir;
    ASSERT_EQ(Start(), -1) << Screen();
    EXPECT_EQ(End(), 0);
    std::string log = tree.ReadText(c.logFile);
    EXPECT_NE(log.find("DOOR.SYS " + tree.dir + "DOOR.SYS: node "), std::string::npos) << log;
    EXPECT_NE(log.find("local, no line"), std::string::npos) << log;
    // When the data directory takes the log, the program's directory must not get a file as well.
    if (std::string(c.logFile) != "prog/bixo.log") {
      EXPECT_FALSE(tree.Exists("prog/bixo.log"));
    }
  }
  // Neither can take it: the lines wait for the sysop's terminal, below the last screen.
  testenv::ResetDoor();
  testenv::BbsTree tree;
  tree.Put("DOOR.SYS", DoorSys());
  bixo::door::session::InitDoorLibrary();
  tree.Enter();
  Lib.DataDir = tree.dir + "gone/";
  Lib.ProgramDir = tree.dir + "also-gone/";
  ASSERT_EQ(Start(), -1) << Screen();
  // Read before End, so the one report is what Start alone produced: the log's first line, with
  // the same text the file cases look for.
  std::vector<std::string> shown = bixo::platform::ReportsBelowScreen();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("DOOR.SYS " + tree.dir + "DOOR.SYS: node "), std::string::npos);
  EXPECT_EQ(End(), 0);
}

// A remote session names its line: the drop file's socket, or the serial device that DOOR.SYS
// means when BIXO_COM1 is not set (said before the door opens it).
TEST_F(DropFileTest, TheLogNamesTheLineTheSessionOpens) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  fds = {sv[0], sv[1]};
  // A BIXO_COM1 from outside would take the place of both the socket in the drop file and the
  // default device, and neither log text would appear.
  unsetenv("BIXO_COM1");
  {
    testenv::ResetDoor();
    testenv::BbsTree tree;
    tree.Put("DOOR32.SYS", Door32({{1, "2"}, {2, std::to_string(sv[0])}, {3, "38400"}}));
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    ASSERT_EQ(Start(), -1) << Screen();
    EXPECT_EQ(End(), 0);
    EXPECT_NE(tree.ReadText("prog/bixo.log").find(", line COM1 telnet:" + std::to_string(sv[0]) +
                                                   " (from the drop file)"),
              std::string::npos)
        << tree.ReadText("prog/bixo.log");
  }
  testenv::ResetDoor();
  testenv::BbsTree tree;
  tree.Put("DOOR.SYS", DoorSys(52, {{1, "COM1:"}, {2, "19200"}}));
  bixo::door::session::InitDoorLibrary();
  tree.Enter();
  // The result is not checked: it depends on whether this machine has a /dev/ttyS0 that opens. The
  // log line is expected either way.
  Start();
  EXPECT_NE(tree.ReadText("prog/bixo.log").find(", line COM1 /dev/ttyS0 (no BIXO_COM1 set)"),
            std::string::npos)
      << tree.ReadText("prog/bixo.log");
}

// A CONFIG.RA wins over a drop file named on the command line, and its log says so.
TEST_F(DropFileTest, ConfigRaOverANamedDropFileIsLogged) {
  bbs.Write();
  bbs.Put("DOOR32.SYS", Door32());
  bixo::platform::SetProgramArguments({bbs.dir + "DOOR32.SYS"});
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_EQ(Lib.BbsKind, bixo::door::core::BbsKindType::RemoteAccess);
  EXPECT_EQ(End(), 0);
  // The note goes to RA.LOG and not to bixo.log, since with a CONFIG.RA the session is
  // RemoteAccess's and so is its log.
  EXPECT_NE(bbs.ReadText("RA.LOG").find("CONFIG.RA found: the drop file " + bbs.dir +
                                        "DOOR32.SYS named on the command line is not read"),
            std::string::npos)
      << bbs.ReadText("RA.LOG");
  bixo::platform::SetProgramArguments({});
}

// ---- bad drop files -----------------------------------------------------------------------

TEST_F(DropFileTest, BadDropFilesEndWithTheirMessageAndCodeZero) {
  // A pipe gives a descriptor that is open but is no socket, which the door must tell apart from a
  // closed one such as 999.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  fds = {pipeFds[0], pipeFds[1]};
  const std::string pipeFd = std::to_string(pipeFds[0]);
  struct Case {
    const char* file;
    std::string bytes;
    const char* problem;  // after "Bad <FILE> <path>: "
  };
  // The start of a program file instead of a drop file (its NULs are part of it).
  static constexpr char kElfStart[] = "\x7f" "ELF\x02\x01\x01\0\0\0\r\n\xff\xfe";
  const Case cases[] = {
      {"DOOR32.SYS", "", "the file is empty"},
      {"DOOR32.SYS", Lines({"2", "5", "38400", "BBS", "1"}), "it has 5 lines, DOOR32.SYS has 11"},
      {"DOOR32.SYS", std::string(kElfStart, sizeof kElfStart - 1),
       "line 1 (comm type) is \"?ELF??????\", not 0, 1 or 2"},
      {"DOOR32.SYS", Door32({{1, "telnet"}}), "line 1 (comm type) is \"telnet\", not 0, 1 or 2"},
      {"DOOR32.SYS", Door32({{1, "2"}, {2, "socket"}}),
       "line 2 (comm handle) is \"socket\", not a descriptor"},
      {"DOOR32.SYS", Door32({{1, "2"}, {2, "999"}}),
       "line 2 (comm handle): descriptor 999 is not an open socket"},
      {"DOOR32.SYS", Door32({{1, "2"}, {2, pipeFd}}),
       "is not an open socket"},
      {"DOOR32.SYS", Door32({{1, "1"}, {2, "998"}}),
       "line 2 (comm handle): descriptor 998 is not open"},
      {"DOOR32.SYS", Door32({{9, "-5"}}), "line 9 (minutes left) is -5, below 0"},
      {"DOOR32.SYS", Door32({{9, "lots"}}), "line 9 (minutes left) is \"lots\", not a number"},
      {"DOOR32.SYS", Door32({{6, ""}, {7, " "}}), "lines 6 and 7 give no user name"},
      {"DOOR.SYS", DoorSys(52, {{1, "PORT1"}}), "line 1 (port) is \"PORT1\", not COM0: to COM255:"},
      {"DOOR.SYS", DoorSys(20), "it has 20 lines, DOOR.SYS has 52 (31 in its older form)"},
      {"DOOR.SYS", DoorSys(52, {{19, "-1"}}), "the time left (lines 18, 19) is below 0"},
      {"DOOR.SYS", DoorSys(52, {{18, "-60"}, {19, ""}}), "the time left (lines 18, 19) is below 0"},
      {"DOOR.SYS", DoorSys(52, {{18, "x"}, {19, "y"}}), "lines 18 and 19 (time left) are not numbers"},
      {"DOOR.SYS", DoorSys(52, {{10, ""}, {36, ""}}), "line 10 gives no user name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    tree.Put(c.file, c.bytes);
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    EXPECT_EQ(Start(), 0);
    const std::string what = std::string(c.file) + " " + tree.dir + c.file + ": ";
    // The message wraps on the 80-column screen: compare it with the rows joined.
    std::string screen;
    // Cutting each row to its 80 columns and joining them without a break puts a wrapped message
    // together again, even where the wrap falls inside the tree's path.
    for (int row = 1; row <= 25; ++row) screen += bixo::platform::ScreenText(row, row).substr(0, 80);
    EXPECT_NE(screen.find(" \xFE Bad " + what), std::string::npos) << Screen();
    EXPECT_NE(screen.find(c.problem), std::string::npos) << Screen();
    std::string log = tree.ReadText("prog/bixo.log");
    // The line carries node 1 although the unchanged drop files name node 3 or 2: a file that is
    // refused does not set the node.
    EXPECT_NE(log.find(" RA01 Bad " + what), std::string::npos) << log;
    EXPECT_NE(log.find(c.problem), std::string::npos) << log;
    EXPECT_FALSE(Lib.DoorStarted);
    EXPECT_FALSE(tree.Exists("EXITINFO.BBS"));
  }
}

TEST_F(DropFileTest, AnUnreadableDropFileIsNamedInTheMessage) {
  // A file named on the command line that cannot be read is reported by its path. It does not
  // count as no drop file at all, which would give the message that no BBS system was detected.
  bixo::platform::SetProgramArguments({bbs.dir + "no/such/DOOR32.SYS"});
  BootWith("", "");
  EXPECT_EQ(Start(), 0);
  EXPECT_NE(Screen().find("no/such/DOOR32.SYS: it cannot be read"), std::string::npos) << Screen();
}

// ---- RemoteAccess first ------------------------------------------------------------------

TEST_F(DropFileTest, WithConfigRaTheDropFilesAreNotRead) {
  // A bad DOOR32.SYS beside a RemoteAccess system: nothing of it shows, the session is RA's.
  bbs.Write();
  // One line of text would be refused as a DOOR32.SYS, so a start that succeeds shows that the
  // file was not used.
  bbs.Put("DOOR32.SYS", "garbage\r\n");
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_EQ(Lib.BbsKind, bixo::door::core::BbsKindType::RemoteAccess);
  EXPECT_EQ(ExitInfo().UserName(), "Sysop Demo");
  EXPECT_EQ(Screen().find("DOOR32"), std::string::npos);
  EXPECT_EQ(End(), 0);
  // The session's log belongs in RemoteAccess's own file, so the drop-file log must not appear.
  EXPECT_FALSE(bbs.Exists("prog/bixo.log"));
}

TEST_F(DropFileTest, AConfigRaTooOldOrUnreadableStillDecides) {
  for (bool unreadable : {false, true}) {
    SCOPED_TRACE(unreadable ? "unreadable" : "too old");
    testenv::ResetDoor();
    testenv::BbsTree tree;
    // 0x01FF is one below 0x0200. The unreadable case keeps 0x0200, so its failure comes from the
    // exclusive lock and not from the version.
    tree.layout.configVersion = unreadable ? 0x0200 : 0x01FF;
    tree.Write();
    tree.Put("DOOR32.SYS", Door32());
    // Another node holding it exclusively: it is there but will not open.
    int held = unreadable ? bixo::platform::OpenFile(tree.Path("CONFIG.RA"), bixo::platform::Access::ReadWrite,
                                               bixo::platform::Share::Exclusive)
                          : -1;
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    EXPECT_EQ(Start(), 0);
    EXPECT_NE(Screen().find(unreadable ? " \xFE No BBS system detected, halting !"
                                       : " \xFE Incompatible Remote Access version"),
              std::string::npos) << Screen();
    // The DOOR32.SYS beside it is good, yet no kind is chosen: a CONFIG.RA that exists but cannot
    // be used does not make the door fall back to drop files.
    EXPECT_EQ(Lib.BbsKind, bixo::door::core::BbsKindType::None);
    // The file has to stay locked until Start has tried it. In the "too old" case held is -1 and
    // there is nothing to close.
    if (held >= 0) bixo::platform::CloseFile(held);
  }
}

TEST_F(DropFileTest, OptionsChooseBetweenTheKinds) {
  struct Case {
    const char* option;
    bool config;
    bixo::door::core::BbsKindType kind;  // None: the door halts
  };
  // The options are given in upper and lower case. With both together nothing is left to start
  // from, even though both kinds of file are present.
  const Case cases[] = {
      {"NORA", true, bixo::door::core::BbsKindType::Door32Sys},   // CONFIG.RA ignored, DOOR32.SYS used
      {"nodrop", false, bixo::door::core::BbsKindType::None},     // drop files refused
      {"NORA NODROP", true, bixo::door::core::BbsKindType::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    if (c.config) tree.Write();
    tree.Put("door32.sys", Door32());
    setenv("BIXOOPT", c.option, 1);
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    int code = Start();
    EXPECT_EQ(Lib.BbsKind, c.kind);
    if (c.kind == bixo::door::core::BbsKindType::None) {
      EXPECT_EQ(code, 0);
      EXPECT_NE(Screen().find(" \xFE No BBS system detected, halting !"), std::string::npos);
    } else {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(End(), 0);
    }
    // The class's own TearDown does not clear BIXOOPT, and left set it would steer the choice of
    // BBS kind in later tests.
    unsetenv("BIXOOPT");
  }
}

// ---- garbage -----------------------------------------------------------------------------

// Good files mangled (lines cut, replaced by random bytes, the file cut short) and pure noise:
// the door starts or ends with code 0, and a session it starts has a name, a minute and a node.
TEST_F(DropFileTest, MangledDropFilesNeverCrashTheDoor) {
  // The fixed seed makes a failure repeatable. The rounds share one generator, so a round's bytes
  // depend on all draws before it, and a failing round cannot be reproduced by running it alone.
  std::mt19937 rng(20261225);
  auto noise = [&](size_t n) {
    std::string t(n, ' ');
    // The cast keeps the low eight bits, so NUL, CR, LF and bytes above 7Fh all occur, and noise
    // can add line ends as well as spoil fields.
    for (char& c : t) c = char(rng());
    return t;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const bool door32 = round % 2 == 0;
    // Even rounds take DOOR32.SYS. Of the odd ones, 1, 5, 9 and so on take the 52-line DOOR.SYS
    // and 3, 7, 11 and so on the 31-line one.
    std::string bytes = door32 ? Door32() : DoorSys(round % 4 == 1 ? 52 : 31);
    switch (rng() % 4) {
      // The + 1 lets the new length run from 0 to the full size, so both an empty file and an
      // uncut one can come up.
      case 0: bytes.resize(rng() % (bytes.size() + 1)); break;
      case 1: bytes = noise(rng() % 600); break;
      // Draws 2 and 3 both land here, so about half the rounds keep most of a good file and reach
      // the checks of single fields.
      default:
        for (int i = 0; i < 8; ++i) {
          // The remainder needs a file that is not empty. Each replacement removes at most 5
          // bytes, so 35 are gone at most before the eighth, and the shortest file, the
          // DOOR32.SYS, starts with 63.
          size_t at = rng() % bytes.size();
          bytes.replace(at, rng() % 6, noise(rng() % 6));
        }
    }
    testenv::ResetDoor();
    testenv::BbsTree tree;
    tree.Put(door32 ? "DOOR32.SYS" : "DOOR.SYS", bytes);
    // Without the variable, the line a mangled file asks for comes from the file alone.
    unsetenv("BIXO_COM1");
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    int code = Start();
    ASSERT_TRUE(code == 0 || code == -1) << code;
    if (code == -1) {
      // Whatever the bytes were, a session that starts keeps these lower bounds. They match the
      // rules tested above: no name ends the door, zero minutes become one and a node below 1
      // becomes 1.
      EXPECT_FALSE(ExitInfo().UserName().empty());
      EXPECT_GE(ExitInfo().TimeLeft(), 1);
      EXPECT_GE(Lib.NodeNumber, 1);
      EXPECT_EQ(End(), 0);
    }
  }
}

}  // namespace
}  // namespace sessiontest
