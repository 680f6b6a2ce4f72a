// The RemoteAccess drop and configuration files, read from and written to a temporary tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "door/session/node_files.h"
#include "door/session/ra_files.h"
#include "tests/door/session/door_fixture.h"
#include "tests/support/case_names.h"
#include "tools/lib/bbs_files.h"
#include "door/core/library_state_internal.h"
#include "door/core/ra_records_internal.h"

namespace sessiontest {
namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
using bixo::door::core::RaConfig;
using bixo::door::core::WritableRaConfig;

namespace ei = bixo::door::core::exitinfo;

using RaFilesTest = DoorFixture;

// The stamp the door writes at the end: a length byte and HH:MM.
constexpr bixo::door::core::Field kStamp = bixo::door::core::exitinfo::TimeOfCreation;
constexpr size_t kStampEnd = kStamp.offset + kStamp.Size();


struct LookupCase {
  bool multiLine;
  const char* expectUser;
  uint8_t expectPort;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << (c.multiLine ? "MultiLine" : "SingleLine"); }

class LookupTest : public DoorFixture, public ::testing::WithParamInterface<LookupCase> {};

// CONFIG.RA only in the directory named by RA; the door starts in a node directory that has
// its own EXITINFO.BBS and DORINFO1.DEF. Multi-line reads and writes the node's files,
// single-line the system directory's.
TEST_P(LookupTest, DropFilesFromNodeOrSystemDirectory) {
  const LookupCase& c = GetParam();
  bbs.layout.multiLine = c.multiLine;
  bbs.layout.userName = "System Caller";
  bbs.layout.comLine = "COM5";
  bbs.Write();
  mkdir(bbs.Path("node2").c_str(), 0755);
  tools::BbsLayout node = bbs.layout;
  node.userName = "Node Caller";
  node.comLine = "COM3";
  tools::WriteRecordFile(bbs.Path("node2/ExitInfo.bbs"), tools::MakeExitInfo(node));
  std::string dor = tools::MakeDorInfo(node);
  tools::WriteFileBytes(bbs.Path("node2/dorinfo1.def"), dor.data(), dor.size());
  auto nodeBefore = bbs.Read("node2/ExitInfo.bbs");
  auto systemBefore = bbs.Read("EXITINFO.BBS");

  bixo::door::session::InitDoorLibrary();
  bbs.Enter("node2");
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_EQ(Lib.BbsKind, bixo::door::core::BbsKindType::RemoteAccess) << "found through RA";
  EXPECT_EQ(WritableExitInfo().UserName(), c.expectUser);
  EXPECT_EQ(Lib.ComPort, c.expectPort);
  EXPECT_EQ(End(), 0);
  auto nodeAfter = bbs.Read("node2/ExitInfo.bbs");
  auto systemAfter = bbs.Read("EXITINFO.BBS");
  EXPECT_EQ(nodeAfter != nodeBefore, c.multiLine);
  EXPECT_EQ(systemAfter != systemBefore, !c.multiLine);
}

INSTANTIATE_TEST_SUITE_P(Rows, LookupTest,
                         ::testing::Values(LookupCase{true, "Node Caller", 3},
                                           LookupCase{false, "System Caller", 5}),
    [](const auto& info) { return std::string(info.param.multiLine ? "MultiLine" : "SingleLine"); });

// The session record goes back byte for byte: a record full of random bytes, longer than 2363
// bytes, differs afterwards only in TimeOfCreation; the tail stays.
TEST_F(RaFilesTest, ExitInfoWrittenBackUnchangedButForTheStamp) {
  bbs.Write();
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(2363 + 100);
  for (auto& b : bytes) b = uint8_t(rng());
  bixo::door::core::ExitInfoRecord rec;
  std::copy(bytes.begin(), bytes.begin() + 2363, rec.bytes.begin());
  rec.SetU16(ei::BaudRate, 0);  // local
  rec.SetStr(ei::UserName, "Sysop Demo");
  rec.SetU8(ei::LanguageNumber, 1);
  rec.SetU16(ei::TimeLeft, 60);
  rec.SetU8(ei::StatusLinePage, 2);
  std::copy(rec.bytes.begin(), rec.bytes.end(), bytes.begin());
  bbs.Put("EXITINFO.BBS", bytes);
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_EQ(End(), 0);
  auto after = bbs.Read("EXITINFO.BBS");
  ASSERT_EQ(after.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i < kStamp.offset || i >= kStampEnd) {
      EXPECT_EQ(after[i], bytes[i]) << "offset " << i;
    }
  }
  EXPECT_EQ(std::string(after.begin() + kStamp.offset, after.begin() + kStampEnd), "\x05" "12:00");
}

// TimeLeft 0 starts with one minute; language 0 counts as 1 and goes back as 1.
TEST_F(RaFilesTest, ZeroTimeAndLanguageAreMended) {
  bbs.layout.timeLeft = 0;
  bbs.layout.languageNumber = 0;
  Boot();
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 1);
  EXPECT_EQ(End(), 0);
  auto after = bbs.Read("EXITINFO.BBS");
  EXPECT_EQ(after[ei::LanguageNumber.offset], 1);
  EXPECT_EQ(after[ei::TimeLeft.offset], 1);
}

// Without MODEM.RA the door says so and runs on with a zero modem record.
TEST_F(RaFilesTest, MissingModemConfigIsNotFatal) {
  bbs.layout.writeModem = false;
  Boot();
  Lib.BbsKind = bixo::door::core::BbsKindType::RemoteAccess;
  bixo::door::session::ReadRaConfig();
  EXPECT_NE(Screen().find("\xFE Error opening MODEM.RA"), std::string::npos) << Screen();
  EXPECT_EQ(Lib.BbsKind, bixo::door::core::BbsKindType::RemoteAccess);
  EXPECT_EQ(bixo::door::core::WritableModemConfig().ErrorFreeSuffix(), "");
  Lib.BbsKind = bixo::door::core::BbsKindType::None;
  ASSERT_EQ(Start(), -1) << "the door runs on";
  EXPECT_TRUE(Lib.DoorStarted);
}

// MODEM.RA present: read whole.
TEST_F(RaFilesTest, ModemConfigRead) {
  Boot();
  ASSERT_EQ(Start(), -1);
  EXPECT_EQ(bixo::door::core::WritableModemConfig().ErrorFreeSuffix(), "/ARQ");
}

// An empty system directory on a single-line system: the drop files come from the start
// directory instead of a path built from nothing.
TEST_F(RaFilesTest, EmptySystemDirectoryFallsBackToStartDirectory) {
  bbs.layout.systemDir = "";
  bbs.layout.multiLine = false;
  bbs.layout.comLine = "COM2";
  Boot();
  ASSERT_EQ(Start(), -1) << Screen();
  EXPECT_EQ(Lib.RaSystemDir, "");
  EXPECT_EQ(Lib.ExitInfoPath, Lib.StartDir + "EXITINFO.BBS");
  EXPECT_EQ(WritableExitInfo().UserName(), "Sysop Demo");
  EXPECT_EQ(Lib.ComPort, 2);
  EXPECT_EQ(End(), 0);
}

struct DorInfoCase {
  const char* name;
  std::string contents;
  uint8_t port;
};

void PrintTo(const DorInfoCase& c, std::ostream* os) { *os << c.name; }

class DorInfoTest : public DoorFixture, public ::testing::WithParamInterface<DorInfoCase> {};

// The port digit of the fourth line, whatever ends the lines; no usable fourth line leaves 0.
TEST_P(DorInfoTest, PortFromFourthLine) {
  bbs.Write();
  bbs.Remove("DORINFO1.DEF");
  if (!GetParam().contents.empty()) bbs.Put("DORINFO1.DEF", GetParam().contents);
  bbs.Enter();
  WritableRaConfig().SetFlag(bixo::door::core::raconfig::MultiLine, true);
  bixo::door::session::ReadDorInfo();
  EXPECT_EQ(Lib.ComPort, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DorInfoTest,
    ::testing::Values(DorInfoCase{"Com4CrLf", "BBS\r\nA\r\nB\r\nCOM4\r\n0 BAUD\r\n", 4},
                      DorInfoCase{"Com10", "BBS\r\nA\r\nB\r\nCOM10\r\n", 1},
                      DorInfoCase{"LfOnly", "BBS\nA\nB\nCOM2\n", 2},
                      DorInfoCase{"CrOnly", "BBS\rA\rB\rCOM3\r", 3},
                      DorInfoCase{"NoFinalLineEnd", "BBS\nA\nB\nCOM6", 6},
                      DorInfoCase{"EmptyLinesCount", "\r\n\r\n\r\nCOM7\r\n", 7},
                      DorInfoCase{"ShortFourthLine", "BBS\r\nA\r\nB\r\nCO\r\n", 0},
                      DorInfoCase{"NoDigit", "BBS\r\nA\r\nB\r\nCOMX\r\n", 0},
                      DorInfoCase{"ThreeLines", "BBS\r\nA\r\nB\r\n", 0},
                      DorInfoCase{"Missing", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A DORINFO1.DEF that is there but no plain file leaves the port at 0, as a missing one does,
// but the sysop's screen and the log say which file it was and what is wrong with it.
TEST_F(RaFilesTest, DorInfoThatIsNoPlainFileIsNamedWithTheReason) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "it is a FIFO, not a plain file"},
      {"/dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
       "it is a character device, not a plain file"},
      {"directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
       "it is a directory, not a plain file"},
  };
  bbs.Write();
  bbs.Enter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbs.Remove("DORINFO1.DEF");
    rmdir(bbs.Path("DORINFO1.DEF").c_str());
    bbs.Remove("RA.LOG");
    c.make(bbs.Path("DORINFO1.DEF"));
    WritableRaConfig().SetFlag(bixo::door::core::raconfig::MultiLine, true);
    WritableRaConfig().SetStr(bixo::door::core::raconfig::LogFileName, bbs.Path("RA.LOG"));
    Lib.ComPort = 0;
    bixo::platform::ClrScr();
    bixo::door::session::ReadDorInfo();
    EXPECT_EQ(Lib.ComPort, 0);
    const std::string line = "Cannot read DORINFO1.DEF " + bbs.Path("DORINFO1.DEF") + ": " + c.reason;
    std::string shown = Screen();   // the rows joined: the line wraps at the 80th column
    std::erase(shown, '\n');
    EXPECT_NE(shown.find(line), std::string::npos) << Screen();
    const auto log = bbs.Read("RA.LOG");
    EXPECT_NE(std::string(log.begin(), log.end()).find(line), std::string::npos);
  }
  rmdir(bbs.Path("DORINFO1.DEF").c_str());
}

// LIMITS.RA as raw records: (level, daily limit, value of one download-limit field).
std::vector<uint8_t> LimitsFile(const std::vector<std::array<uint16_t, 3>>& recs, bixo::door::core::Field download) {
  std::vector<uint8_t> out;
  for (auto [level, daily, dl] : recs) {
    bixo::door::core::LimitsRecord r;
    r.SetU16(bixo::door::core::limits::Level, level);
    r.SetU16(bixo::door::core::limits::DailyLimit, daily);
    r.SetU16(download, dl);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

struct LimitsCase {
  const char* name;
  uint16_t newLevel;
  uint16_t baud;
  int16_t elapsed;
  uint16_t timeLeft, download;
};

void PrintTo(const LimitsCase& c, std::ostream* os) { *os << c.name; }

class LimitsTest : public DoorFixture, public ::testing::WithParamInterface<LimitsCase> {};

// Levels 10, 20, 20 (a second, different 20) and 50, download limits at the speed's offset.
TEST_P(LimitsTest, BestRecordAtOrBelowTheLevel) {
  const LimitsCase& c = GetParam();
  bbs.Write();
  bixo::door::core::Field download = bixo::door::core::DownloadLimitField(c.baud);
  bbs.Put("LIMITS.RA", LimitsFile({{10, 30, 1}, {20, 40, 2}, {20, 99, 3}, {50, 90, 5}}, download));
  bbs.Enter();
  WritableExitInfo().SetU16(ei::BaudRate, c.baud);
  WritableExitInfo().SetElapsedToday(c.elapsed);
  WritableExitInfo().SetTimeLeft(777);
  WritableExitInfo().SetDownloadLimit(777);
  bixo::door::session::ApplyLimits(c.newLevel);
  EXPECT_EQ(WritableExitInfo().Security(), c.newLevel);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), c.timeLeft);
  EXPECT_EQ(WritableExitInfo().DownloadLimit(), c.download);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LimitsTest,
    ::testing::Values(LimitsCase{"FirstOfEqualLevelsWins", 30, 2400, 5, 35, 2},
                      LimitsCase{"NoneQualifies", 5, 2400, 5, 1, 0},
                      LimitsCase{"ExactLevel", 50, 0, 0, 90, 5},
                      LimitsCase{"UsedUp", 10, 0, 30, 1, 1},
                      LimitsCase{"NegativeElapsed", 10, 0, -5, 35, 1},
                      LimitsCase{"OddOffset31200", 50, 31200, 0, 90, 5},
                      LimitsCase{"OddOffset33600", 50, 33600, 0, 90, 5},
                      LimitsCase{"OtherSpeed", 50, 64000, 0, 90, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The speed table: odd offsets for 31200 and 33600, 48 for unlisted speeds.
TEST_F(RaFilesTest, LimitsOffsets) {
  EXPECT_EQ(bixo::door::core::LimitsOffsetForSpeed(0), 26u);
  EXPECT_EQ(bixo::door::core::LimitsOffsetForSpeed(31200), 63u);
  EXPECT_EQ(bixo::door::core::LimitsOffsetForSpeed(33600), 65u);
  EXPECT_EQ(bixo::door::core::LimitsOffsetForSpeed(38400), 24u);
  EXPECT_EQ(bixo::door::core::LimitsOffsetForSpeed(57600), 46u);
  EXPECT_EQ(bixo::door::core::LimitsOffsetForSpeed(64000), 48u);
}

// A tail shorter than a record is ignored, even when it starts like a better record; a
// missing LIMITS.RA changes only the security level.
TEST_F(RaFilesTest, LimitsTailAndMissingFile) {
  bbs.Write();
  auto file = LimitsFile({{10, 30, 1}}, bixo::door::core::DownloadLimitField(0));
  auto better = LimitsFile({{20, 50, 9}}, bixo::door::core::DownloadLimitField(0));
  file.insert(file.end(), better.begin(), better.begin() + 40);
  bbs.Put("LIMITS.RA", file);
  bbs.Enter();
  bixo::door::session::ApplyLimits(30);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 30);
  EXPECT_EQ(WritableExitInfo().DownloadLimit(), 1);

  bbs.Remove("LIMITS.RA");
  WritableExitInfo().SetTimeLeft(44);
  WritableExitInfo().SetDownloadLimit(55);
  bixo::door::session::ApplyLimits(200);
  EXPECT_EQ(WritableExitInfo().Security(), 200);
  EXPECT_EQ(WritableExitInfo().TimeLeft(), 44);
  EXPECT_EQ(WritableExitInfo().DownloadLimit(), 55);
}

}  // namespace
}  // namespace sessiontest
