// Start-up and shut-down of a door run against real files in a temporary BBS tree.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <regex>

#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include "door/link/line.h"
#include <bixo/door/session/door_log.h>
#include "door/session/node_files.h"
#include "door/session/session_guard.h"
#include "door/texts/prompts.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include <bixo/platform/time_constants.h>
#include "platform/screen.h"
#include "tests/door/session/door_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/remote_caller.h"
#include "door/core/library_state_internal.h"
#include "platform/exit_internal.h"

namespace sessiontest {
namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
namespace ei = bixo::door::core::exitinfo;

// The stamp the door writes at the end: a length byte and HH:MM.
constexpr bixo::door::core::Field kStamp = bixo::door::core::exitinfo::TimeOfCreation;
constexpr size_t kStampEnd = kStamp.offset + kStamp.Size();

// Offsets at which two byte strings differ (a length difference counts from the shorter end).
std::vector<size_t> DiffOffsets(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<size_t> out;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i);
  return out;
}

int heldConfig = -1;

struct StartFailure {
  const char* name;
  std::function<void(testenv::BbsTree&)> before;  // before InitDoorLibrary
  std::vector<std::string> messages;               // on the local screen, in this order
  bool exitInfoRewritten;
};

void PrintTo(const StartFailure& f, std::ostream* os) { *os << f.name; }

class StartFailureTest : public DoorFixture, public ::testing::WithParamInterface<StartFailure> {};

// Every start-up failure shows its message, ends with exit code 0 and leaves no USERDOES file
// or log line behind; EXITINFO.BBS is only rewritten when it had been read.
TEST_P(StartFailureTest, ShowsMessageAndEndsWithZero) {
  const StartFailure& row = GetParam();
  bbs.Write();
  row.before(bbs);
  auto exitBefore = bbs.Read("EXITINFO.BBS");
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  EXPECT_EQ(Start(), 0);
  std::string screen = Screen();
  size_t at = 0;
  for (const auto& m : row.messages) {
    size_t found = screen.find(m, at);
    EXPECT_NE(found, std::string::npos) << "missing: " << m << "\n" << screen;
    if (found != std::string::npos) at = found + m.size();
  }
  if (heldConfig >= 0) bixo::platform::CloseFile(heldConfig);
  heldConfig = -1;
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
  EXPECT_FALSE(bbs.Exists("USERDOES.1"));
  // A start that got past finding the BBS leaves its end's one line, naming the failure; an
  // earlier one leaves nothing.
  const std::string log = bbs.Exists("RA.LOG") ? bbs.ReadText("RA.LOG") : "";
  if (!log.empty()) {
    EXPECT_NE(log.find(" ended"), std::string::npos) << log;
    EXPECT_NE(log.find(": start-up failure ("), std::string::npos) << log;
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;
  }
  if (row.exitInfoRewritten) {
    auto after = bbs.Read("EXITINFO.BBS");
    for (size_t off : DiffOffsets(exitBefore, after)) EXPECT_TRUE(off >= kStamp.offset && off < kStampEnd) << off;
    ASSERT_EQ(after.size(), 2363u);
    EXPECT_EQ(std::string(after.begin() + kStamp.offset + 1, after.begin() + kStamp.offset + 3), "12") << "stamped at the end";
  } else if (bbs.layout.writeExitInfo) {
    EXPECT_EQ(bbs.Read("EXITINFO.BBS"), exitBefore);
  } else {
    EXPECT_FALSE(bbs.Exists("EXITINFO.BBS"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StartFailureTest,
    ::testing::Values(
        StartFailure{"NoConfig", [](testenv::BbsTree& b) { b.Remove("CONFIG.RA"); },
                     {" \xFE No BBS system detected, halting !", " \xFE Looked for CONFIG.RA in "},
                     false},
        StartFailure{"NoraInOption",
                     [](testenv::BbsTree&) { setenv("BIXOOPT", "fast,nOrAx", 1); },
                     {" \xFE No BBS system detected, halting !",
                      " \xFE Looked for no CONFIG.RA (NORA), then DOOR32.SYS or DOOR.SYS"},
                     false},
        StartFailure{"ConfigUnreadable",
                     [](testenv::BbsTree& b) {
                       // Another node holds it exclusively: it exists but will not open.
                       heldConfig = bixo::platform::OpenFile(b.Path("CONFIG.RA"),
                                                       bixo::platform::Access::ReadWrite,
                                                       bixo::platform::Share::Exclusive);
                     },
                     {" \xFE Error opening CONFIG.RA!", " \xFE No BBS system detected, halting !"},
                     false},
        StartFailure{"ConfigIsADirectory",
                     [](testenv::BbsTree& b) {
                       b.Remove("CONFIG.RA");
                       mkdir(b.Path("CONFIG.RA").c_str(), 0755);
                     },
                     {" \xFE Error opening CONFIG.RA!", " \xFE No BBS system detected, halting !"},
                     false},
        StartFailure{"OldVersion",
                     [](testenv::BbsTree& b) {
                       b.layout.configVersion = 0x01FF;
                       b.Write();
                     },
                     {" \xFE Incompatible Remote Access version"}, false},
        StartFailure{"NoExitInfo",
                     [](testenv::BbsTree& b) {
                       b.Remove("EXITINFO.BBS");
                       b.layout.writeExitInfo = false;
                     },
                     {"\xFE Error opening EXITINFO.BBS! (READ)"}, false},
        StartFailure{"NoFossil",
                     [](testenv::BbsTree& b) {
                       b.layout.baud = 2400;
                       b.layout.comLine = "COM1";
                       b.Write();
                       setenv("BIXO_COM1", (b.dir + "no/such/device").c_str(), 1);
                     },
                     {"Unable to initialize fossil driver!!"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

using LifecycleTest = DoorFixture;

// A normal local run: USERDOES.1 while it runs, gone at the end; EXITINFO.BBS rewritten in
// place with only TimeOfCreation changed, the status-line page given back as read.
TEST_F(LifecycleTest, LocalRunHandsTheSessionBack) {
  bbs.layout.statusLinePage = 3;
  Boot();
  auto before = bbs.Read("EXITINFO.BBS");
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_TRUE(Lib.DoorStarted);
  EXPECT_TRUE(Lib.LocalMode);
  EXPECT_EQ(bixo::door::link::fossil.FossilPort, 255) << "a local session opens no port";
  EXPECT_EQ(bbs.ReadText("UserDoes.1"), "Using a door created with BIXO v3.00\r\n");
  EXPECT_EQ(End(), 0);
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
  auto after = bbs.Read("EXITINFO.BBS");
  ASSERT_EQ(after.size(), before.size());
  for (size_t off : DiffOffsets(before, after)) EXPECT_TRUE(off >= kStamp.offset && off < kStampEnd) << off;
  EXPECT_EQ(after[kStamp.offset], 5);
  EXPECT_EQ(std::string(after.begin() + kStamp.offset + 1, after.begin() + kStampEnd), "12:00");
  EXPECT_EQ(after[ei::StatusLinePage.offset], 3);
  // The end's one line, and nothing else.
  const std::string log = bbs.ReadText("RA.LOG");
  EXPECT_NE(log.find(" ended for Sysop Demo: quit\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;
}

// Ending before DoorStart touches nothing of the BBS's.
TEST_F(LifecycleTest, EndBeforeStartLeavesFilesAlone) {
  bbs.Put("UserDoes.1", std::string("someone else\r\n"));
  Boot();
  auto files = bbs.Files();
  auto exitInfo = bbs.Read("EXITINFO.BBS");
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(bbs.Files(), files);
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), exitInfo);
  EXPECT_EQ(bbs.ReadText("UserDoes.1"), "someone else\r\n");
}

int previousRuns = 0;
void PreviousExitProc() { ++previousRuns; }

// The handler sits in front of what was installed before, runs once, and the chain goes on.
TEST_F(LifecycleTest, ExitHandlerRunsOnceAndChainsOn) {
  previousRuns = 0;
  bixo::platform::exitState.ExitProc = PreviousExitProc;
  Boot();
  EXPECT_EQ(bixo::platform::exitState.ExitProc, bixo::door::session::DoorExitHandler);
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(previousRuns, 1);
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
}

// A fatal run-time error is logged with its code and fault location, the session is handed
// back as usual and the error code is the exit code.
TEST_F(LifecycleTest, RuntimeErrorIsLogged) {
  Boot();
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::platform::RunError(2); }), 2);
  std::string log = bbs.ReadText("RA.LOG");
  EXPECT_TRUE(std::regex_search(
      log, std::regex("^> 22-Dec 12:00:00 RA01 Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4} within "
                      "door, back to the BBS\\.\r\n> 22-Dec 12:00:00 RA01 [^ ]+ ended for "
                      "Sysop Demo: run-time error 2\r\n$")))
      << log;
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
  EXPECT_EQ(bbs.Read("EXITINFO.BBS")[kStamp.offset + 1], '1');
}

// A run-time error over a file: its cause is logged first and stays on the sysop's screen, on
// the rows the status line had.
TEST_F(LifecycleTest, TheCauseOfARuntimeErrorIsLoggedFirstAndShownToTheSysop) {
  Boot();
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(testenv::RunUntilHalt([] {
              bixo::door::session::LogEndCause("Cannot lock the score table with /x/raptoets.lck: Is a directory");
              bixo::platform::RunError(5);
            }),
            5);
  std::string log = bbs.ReadText("RA.LOG");
  EXPECT_TRUE(std::regex_search(
      log, std::regex("^> 22-Dec 12:00:00 RA01 Cannot lock the score table with /x/raptoets.lck: Is "
                      "a directory\r\n> 22-Dec 12:00:00 RA01 Runtime error 5 at ")))
      << log;
  EXPECT_EQ(Screen().substr(23 * 81, 66),
            "Cannot lock the score table with /x/raptoets.lck: Is a directory  ");
  EXPECT_EQ(bixo::platform::CellAt(0, 23).attr, 0x0C);
}

// EXITINFO.BBS gone by the end: the two lines and three bells, exit code 0, the file is not
// created, and the rest of the shut-down (USERDOES removal) is skipped.
TEST_F(LifecycleTest, ExitInfoNotWritableAtEnd) {
  Boot();
  ASSERT_EQ(Start(), -1);
  bbs.Remove("EXITINFO.BBS");
  uint32_t bells = bixo::platform::screen.bells;
  EXPECT_EQ(End(), 0);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Error while opening: " + Lib.ExitInfoPath + " (Write)"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Please check this out and run again."), std::string::npos);
  EXPECT_EQ(bixo::platform::screen.bells - bells, 3u);
  EXPECT_FALSE(bbs.Exists("EXITINFO.BBS"));
  EXPECT_TRUE(bbs.Exists("UserDoes.1"));
}

// A remote session without a caller's name opens no line; the first session check finds no
// carrier and ends the door with the log line.
TEST_F(LifecycleTest, RemoteSessionWithoutNameEndsOnCarrier) {
  bbs.layout.baud = 2400;
  bbs.layout.userName = "";
  bbs.layout.usersOn.clear();
  bbs.layout.comLine = "COM1";
  Boot();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(bixo::door::link::fossil.FossilPort, 255);
  EXPECT_NE(bbs.ReadText("RA.LOG").find("RA01 Carrier lost.\r\n"), std::string::npos);
}

// Initialisation takes the option variable upper-cased and the directories.
TEST_F(LifecycleTest, InitialisationSetsOptionAndDirectories) {
  setenv("BIXOOPT", "quiet nora", 1);
  bixo::door::session::InitDoorLibrary();
  EXPECT_EQ(Lib.OptionString, "QUIET NORA");
  EXPECT_EQ(Lib.StartDir.back(), '/');
  EXPECT_EQ(Lib.StartDir, Lib.StartDirRaw + "/");
  ASSERT_FALSE(Lib.ProgramDir.empty());
  EXPECT_EQ(Lib.ProgramDir.back(), '/');
  EXPECT_EQ(Lib.NodeNumber, 1);
  EXPECT_EQ(Lib.ComPort, 0);
}

// CONFIG.RA's system directory, however the BBS wrote it, becomes a Linux directory with a
// '/' at its end: a file name appended to it opens.
struct SystemDirCase {
  const char* name;
  std::string (*written)(const std::string& dir);  // what CONFIG.RA holds, for the tree dir
};

class SystemDirTest : public DoorFixture, public ::testing::WithParamInterface<SystemDirCase> {};

TEST_P(SystemDirTest, BecomesALinuxDirectoryEndingInASlash) {
  const std::string parent = bbs.dir.substr(0, bbs.dir.find_last_of('/', bbs.dir.size() - 2) + 1);
  setenv("BIXO_DRIVE_C", parent.c_str(), 1);
  bbs.layout.systemDir = GetParam().written(bbs.dir);
  Boot();
  ASSERT_EQ(Start(), -1);
  unsetenv("BIXO_DRIVE_C");
  const std::string dir = Lib.RaSystemDir;
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/') << dir;
  EXPECT_EQ(dir.find('\\'), std::string::npos) << dir;
  EXPECT_EQ(dir, bbs.dir);
  EXPECT_TRUE(bixo::platform::FileExists(dir + "CONFIG.RA")) << dir;
}

INSTANTIATE_TEST_SUITE_P(
    Written, SystemDirTest,
    ::testing::Values(
        SystemDirCase{"LinuxWithSlash", [](const std::string& d) { return d; }},
        SystemDirCase{"LinuxWithoutSlash",
                      [](const std::string& d) { return d.substr(0, d.size() - 1); }},
        SystemDirCase{"LinuxWithBackslash",
                      [](const std::string& d) { return d.substr(0, d.size() - 1) + "\\"; }},
        // C:\BIXO-BBS-XXXX\ with C: the tree's parent: a DOS path in the other case.
        SystemDirCase{"DosDriveUpperCase",
                      [](const std::string& d) {
                        std::string base = d.substr(0, d.size() - 1);
                        base = base.substr(base.find_last_of('/') + 1);
                        for (char& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
                        return "C:\\" + base + "\\";
                      }}),
    testenv::ByName());

// The chosen .RAL opens but its count can't be read: a run-time error, logged by the handler,
// with the session handed back all the same.
TEST_F(LifecycleTest, UnreadableRalEndsWithRuntimeError) {
  Boot();
  bbs.Put("ENGLISH.RAL", std::string("\x01", 1));
  int code = Start();
  EXPECT_EQ(code, 100);
  EXPECT_NE(bbs.ReadText("RA.LOG").find("RA01 Runtime error 100 at "), std::string::npos);
  EXPECT_EQ(bbs.Read("EXITINFO.BBS")[kStamp.offset + 1], '1') << "written back at 12:00";
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
}

// A LANGUAGE.RA shorter than one record holds no language: the fall-backs run and the door
// starts on ENGLISH.RAL found under its bare name in the current directory.
TEST_F(LifecycleTest, ShortLanguageFileFallsBack) {
  Boot();
  bbs.Put("LANGUAGE.RA", std::string(100, 'x'));
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(bixo::door::core::WritableLanguageRecord().Name(), "Default");
  EXPECT_GT(bixo::door::texts::prompts.PromptCount, 0);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(bbs.Read("EXITINFO.BBS")[ei::LanguageNumber.offset], 0) << "language 0 goes back to the BBS";
}

// What the door wrote last reaches the caller before the line is released at the end.
TEST_F(LifecycleTest, RemoteCallerGetsTheLastText) {
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs)) << Screen();
  bixo::door::console::Write("Tot ziens!");
  EXPECT_EQ(End(), 0);
  std::string got = caller.Available();
  EXPECT_NE(got.find("Tot ziens!"), std::string::npos) << got;
  EXPECT_EQ(bbs.Read("EXITINFO.BBS")[kStamp.offset + 1], '1');
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
}

// A caller who reads nothing while the door sends: the guard still counts the minutes during
// the wait for room and ends the session when they are used up, two minutes on, the session
// record written back.
TEST_F(LifecycleTest, TheTimeRunsOutWhileOutputWaitsForACallerWhoReadsNothing) {
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs)) << Screen();
  WritableExitInfo().SetTimeLeft(2);
  bixo::door::link::line.stallLimitMs = 60 * 60 * 1000;  // the send itself never gives up here
  const uint32_t start = bixo::platform::BiosTicks();
  EXPECT_EQ(testenv::RunUntilHalt([] {
              bixo::door::link::RemoteSend(std::string(4 << 20, 'x'));  // far more than the socket holds
              bixo::door::link::FlushTransmit();
            }),
            0);
  const uint32_t ticks = bixo::platform::BiosTicks() - start;
  EXPECT_GE(ticks, 2u * bixo::platform::kTicksPerMinute);
  EXPECT_LT(ticks, 3u * bixo::platform::kTicksPerMinute);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 0);
  EXPECT_EQ(bbs.Read("EXITINFO.BBS")[kStamp.offset + 1], '1');
}

uint32_t timeUpAt = 0;
void TimingWarningHook(uint16_t minutesLeft) {
  if (minutesLeft == 0) timeUpAt = bixo::platform::BiosTicks();
  bixo::door::session::DefaultTimeWarningHook(minutesLeft);
}
bool TimingInactivityHook(uint16_t idleMinutes) {
  if (idleMinutes == 4) timeUpAt = bixo::platform::BiosTicks();
  return bixo::door::session::DefaultInactivityHook(idleMinutes);
}

// A caller who reads nothing, the line's room the least there is, and a megabyte of node
// message waiting to be shown.
void FillTheLine(testenv::BbsTree& bbs) {
  timeUpAt = 0;
  bixo::door::link::line.stallLimitMs = 60 * 60 * 1000;
  const int smallest = 1;   // the message's bounded output is still far more than this holds
  setsockopt(bixo::door::link::line.outFd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  bixo::door::core::WritableRaConfig().SetU8(bixo::door::core::raconfig::MultiLine, 1);
  std::string message;
  while (message.size() < (1u << 20)) message += std::string(70, 'x') + "\r\n";
  bbs.Put("NODE1.RA", message);
}

// The same caller, and a node message of a megabyte on its way when the time runs out: the
// session record is written back within seconds of the time-limit text (its own drain counts),
// not after a drain of half a minute and then the end's.
TEST_F(LifecycleTest, TheEndComesSecondsAfterTheTimeLimitText) {
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs)) << Screen();
  WritableExitInfo().SetTimeLeft(2);
  bixo::door::session::guard.TimeWarningHook = TimingWarningHook;
  FillTheLine(bbs);
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::console::DoorClrScr(); }), 0);
  ASSERT_NE(timeUpAt, 0u);
  const uint32_t afterText = bixo::platform::BiosTicks() - timeUpAt;
  EXPECT_LE(afterText, 91u) << afterText << " ticks";   // 5 s
  EXPECT_EQ(bbs.Read("EXITINFO.BBS")[kStamp.offset + 1], '1');
  EXPECT_FALSE(bbs.Exists("NODE1.RA"));
}

// The same with a caller idle for four minutes: the record is back within seconds of the
// inactivity goodbye.
TEST_F(LifecycleTest, TheInactivityEndComesSecondsAfterTheGoodbye) {
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs)) << Screen();
  bixo::door::console::keys.InactivityHook = TimingInactivityHook;
  FillTheLine(bbs);
  EXPECT_EQ(testenv::RunUntilHalt([] { bixo::door::console::DoorClrScr(); }), 0);
  ASSERT_NE(timeUpAt, 0u);
  const uint32_t afterText = bixo::platform::BiosTicks() - timeUpAt;
  EXPECT_LE(afterText, 91u) << afterText << " ticks";   // 5 s
  EXPECT_EQ(bbs.Read("EXITINFO.BBS")[kStamp.offset + 1], '1');
  EXPECT_NE(bbs.ReadText("RA.LOG").find("Keyboard inactivity timeout."), std::string::npos);
}

// EXITINFO.BBS gone by the end of a remote session: the line is already released when the
// messages are written, which must not count as a lost carrier that cuts the end short.
TEST_F(LifecycleTest, ExitInfoNotWritableAtEndOfRemoteSession) {
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs)) << Screen();
  bbs.Remove("EXITINFO.BBS");
  uint32_t bells = bixo::platform::screen.bells;
  EXPECT_EQ(End(), 0);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Please check this out and run again."), std::string::npos) << screen;
  EXPECT_EQ(bixo::platform::screen.bells - bells, 3u);
  EXPECT_EQ(bbs.ReadText("RA.LOG").find("Carrier lost."), std::string::npos)
      << bbs.ReadText("RA.LOG");
  EXPECT_FALSE(bbs.Exists("EXITINFO.BBS"));
}

}  // namespace
}  // namespace sessiontest

namespace sessiontest {
namespace {

// A second DoorStart leaves the running session as it is: the record read at the start still
// goes back to the BBS with the time the caller used.
TEST_F(LifecycleTest, SecondStartKeepsTheSession) {
  Boot();
  ASSERT_EQ(Start(), -1);
  WritableExitInfo().SetTimeLeft(17);
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(WritableExitInfo().UserName(), "Sysop Demo");
  EXPECT_EQ(bixo::door::core::WritableRaConfig().LogFileName(), bbs.dir + "RA.LOG");
  EXPECT_EQ(End(), 0);
  auto after = bbs.Read("EXITINFO.BBS");
  EXPECT_EQ(after[ei::TimeLeft.offset], 17);
}

}  // namespace
}  // namespace sessiontest
