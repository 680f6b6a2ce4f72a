// USERON.BBS, USERDOES.n and PAGESTAT.RA in a temporary system directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "door/session/node_files.h"
#include "tests/door/session/door_fixture.h"
#include "tools/lib/bbs_files.h"
#include "door/core/library_state_internal.h"
#include "door/core/ra_records_internal.h"

namespace sessiontest {
namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
using bixo::door::session::nodeFiles;
using bixo::door::core::RaConfig;
using bixo::door::core::WritableRaConfig;

// A tree entered, its CONFIG.RA in memory, BbsKind RemoteAccess, caller "Sysop Demo".
class NodeFilesTest : public DoorFixture {
 protected:
  // Tests change bbs.layout before calling this, because both the files on disk and the two
  // records in memory are built from it; a later layout change reaches neither. The records are
  // filled directly, so no test here depends on DoorStart. Later edits to the records stay in
  // memory and leave the files alone.
  void Prepare() {
    bbs.Write();
    bbs.Enter();
    Lib.BbsKind = bixo::door::core::BbsKindType::RemoteAccess;
    Lib.RaSystemDir = bbs.dir;
    WritableRaConfig() = tools::MakeConfig(bbs.layout);
    WritableExitInfo() = tools::MakeExitInfo(bbs.layout);
  }
};

// index counts records from 0, so 0 is also what a failed search leaves; found tells a match in
// the first record from no match. Rows without a match expect node 1.
struct FindCase {
  const char* name;
  std::vector<tools::UserOnEntry> users;
  uint8_t node;
  int32_t index;
  bool found;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

// NodeFilesTest already brings gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FindUserOnTest : public NodeFilesTest, public ::testing::WithParamInterface<FindCase> {};

// The node comes from the last record whose name equals the caller's exactly; the USERDOES
// file then carries that node's number.
TEST_P(FindUserOnTest, NodeFromUserOn) {
  const FindCase& c = GetParam();
  bbs.layout.usersOn = c.users;
  Prepare();
  bixo::door::session::FindUserOn();
  EXPECT_EQ(Lib.NodeNumber, c.node);
  EXPECT_EQ(nodeFiles.UserOnIndex, c.index);
  EXPECT_EQ(nodeFiles.UserOnFound, c.found);
  bixo::door::session::WriteUserDoes("Using a door created with BIXO v3.00");
  EXPECT_TRUE(bbs.Exists("UserDoes." + std::to_string(c.node)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FindUserOnTest,
    ::testing::Values(
        FindCase{"SecondLine", {{"Somebody", "", "X", 1}, {"Sysop Demo", "", "Y", 2}}, 2, 1, true},
        FindCase{"CaseDiffers", {{"SYSOP DEMO", "", "", 4}}, 1, 0, false},
        FindCase{"NotListed", {{"Somebody", "", "", 3}}, 1, 0, false},
        FindCase{"LastMatchWins",
                 {{"Sysop Demo", "", "", 3}, {"Other", "", "", 4}, {"Sysop Demo", "", "", 5}}, 5, 2,
                 true},
        FindCase{"EmptyFile", {}, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// UpdateUserOn rewrites only the door's own record, carrying its other bytes through.
TEST_F(NodeFilesTest, UpdateUserOnWritesOwnRecordOnly) {
  bbs.layout.usersOn = {{"Somebody", "Alias", "Far", 1}, {"Sysop Demo", "", "Old City", 2}};
  Prepare();
  auto file = bbs.Read("USERON.BBS");
  // Record 1 starts at byte 214, so this is file offset 414. The value is put there before
  // FindUserOn and UpdateUserOn run, so it must survive the whole read and rewrite.
  file[214 + 200] = 0x5A;  // a byte the door does not know, in its own record
  bbs.Put("USERON.BBS", file);
  // The search has to come first: it sets the index and the found mark that tell which record is
  // the door's own.
  bixo::door::session::FindUserOn();
  WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserHandle, "Handle");
  WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserLocation, "New City");
  bixo::door::session::UpdateUserOn();
  auto after = bbs.Read("USERON.BBS");
  // This stops the test on a mismatch, because the copy below runs to the end of the file: a
  // longer file would overrun rec.bytes and a shorter one would put the start iterator out of
  // range.
  ASSERT_EQ(after.size(), file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 214, after.begin())) << "record 0 untouched";
  bixo::door::core::UserOnRecordType rec;
  std::copy(after.begin() + 214, after.end(), rec.bytes.begin());
  EXPECT_EQ(rec.Name(), "Sysop Demo");
  EXPECT_EQ(rec.Alias(), "Handle");
  EXPECT_EQ(rec.City(), "New City");
  EXPECT_EQ(rec.Line(), 2);
  EXPECT_EQ(rec.bytes[200], 0x5A);
}

// A caller without a record of its own never overwrites another line's record.
TEST_F(NodeFilesTest, UpdateUserOnWithoutOwnRecordWritesNothing) {
  bbs.layout.usersOn = {{"Somebody", "Alias", "Far", 1}};
  Prepare();
  auto before = bbs.Read("USERON.BBS");
  // No name matches, so the index stays 0, which is also Somebody's record. Only the found mark
  // keeps the update from landing there.
  bixo::door::session::FindUserOn();
  bixo::door::session::UpdateUserOn();
  EXPECT_EQ(bbs.Read("USERON.BBS"), before);
}

// USERDOES: one line cut to 70 characters, in the semaphore directory when set; none on a
// single-line system, but an existing one is still removed at the end.
TEST_F(NodeFilesTest, UserDoesFile) {
  Prepare();
  bixo::door::session::WriteUserDoes(std::string(80, 'x'));
  EXPECT_EQ(bbs.ReadText("UserDoes.1"), std::string(70, 'x') + "\r\n");
  bixo::door::session::DeleteUserDoes();
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
  bixo::door::session::DeleteUserDoes();  // already gone: ignored

  // The directory is set without a closing slash, yet the file must land inside sem and not beside
  // it as semUserDoes.1. The earlier file is already deleted, so the check on the system directory
  // shows that nothing was written there as well.
  WritableRaConfig().SetStr(bixo::door::core::raconfig::SemaphoreDir, bbs.dir + "sem");
  std::filesystem::create_directories(bbs.dir + "sem");
  bixo::door::session::WriteUserDoes("door");
  EXPECT_EQ(bbs.ReadText("sem/UserDoes.1"), "door\r\n");
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
  // Back to the system directory, where the rest of the test looks for its files.
  WritableRaConfig().SetStr(bixo::door::core::raconfig::SemaphoreDir, "");

  WritableRaConfig().SetFlag(bixo::door::core::raconfig::MultiLine, false);
  bixo::door::session::WriteUserDoes("door");
  EXPECT_FALSE(bbs.Exists("UserDoes.1"));
  // The capitals differ from the spelling used above, so on a file system that tells case apart
  // the removal must find the file by either spelling.
  bbs.Put("USERDOES.1", std::string("old\r\n"));
  bixo::door::session::DeleteUserDoes();
  EXPECT_FALSE(bbs.Exists("USERDOES.1"));
}

struct PageStatCase {
  const char* name;
  const char* contents;  // nullptr: no file
  uint8_t status;
};

void PrintTo(const PageStatCase& c, std::ostream* os) { *os << c.name; }

class PageStatTest : public NodeFilesTest, public ::testing::WithParamInterface<PageStatCase> {};

TEST_P(PageStatTest, StatusFromFirstLine) {
  Prepare();
  // An empty string still creates a file, so Empty and Missing are different cases although both
  // expect 1.
  if (GetParam().contents) bbs.Put("PageStat.RA", std::string(GetParam().contents));
  EXPECT_EQ(bixo::door::session::ReadPageStat(), GetParam().status);
}

// A number is cut to its low byte: 258 is 256 + 2 and gives 2, and -1 gives 255. Text that does
// not parse gives 1, and so does 99999999999, which is too large for 32 bits and is not cut down.
// A dollar sign marks hexadecimal, so $10 is 16.
INSTANTIATE_TEST_SUITE_P(
    Rows, PageStatTest,
    ::testing::Values(PageStatCase{"Missing", nullptr, 1}, PageStatCase{"Two", "2\r\n", 2},
                      PageStatCase{"ThreeNoLineEnd", "3", 3}, PageStatCase{"Letters", "abc\r\n", 1},
                      PageStatCase{"Hex", "$10\r\n", 16}, PageStatCase{"LeadingBlank", " 2\r\n", 1},
                      PageStatCase{"LowEightBits", "258\n", 2}, PageStatCase{"Negative", "-1\r", 255},
                      PageStatCase{"CrOnly", "2\r3\r", 2}, PageStatCase{"Empty", "", 1},
                      PageStatCase{"TooBig", "99999999999\r\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The new text is shorter than the old, so the file must be truncated; overwriting in place would
// leave the rest of the old lines behind.
TEST_F(NodeFilesTest, WritePageStatReplacesFile) {
  Prepare();
  bbs.Put("PAGESTAT.RA", std::string("1\r\nold second line\r\n"));
  bixo::door::session::WritePageStat(2);
  EXPECT_EQ(bbs.ReadText("PAGESTAT.RA"), "2\r\n");
  EXPECT_EQ(bixo::door::session::ReadPageStat(), 2);
}

struct PagingCase {
  const char* name;
  const char* start;
  const char* end;
  int hour, minute;
  const char* pageStat;  // nullptr: no file
  bool available;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class PagingTest : public NodeFilesTest, public ::testing::WithParamInterface<PagingCase> {};

// Paging hours of today (a Tuesday), both limits exclusive, and the switch in PAGESTAT.RA.
TEST_P(PagingTest, SysopAvailable) {
  const PagingCase& c = GetParam();
  bixo::platform::DateTime t = testenv::DefaultStart();
  t.hour = c.hour;
  t.minute = c.minute;
  // The clock is set and the door reset before Prepare, which then fills Lib and the records for
  // this case.
  testenv::ResetDoor(t);
  // Every day first gets a window that no case's time falls in. Only index 2, Tuesday counted from
  // Sunday as 0, gets the hours under test, so reading another day's entry fails the rows that are
  // open by hours.
  for (int d = 0; d < 7; ++d) {
    bbs.layout.pagingStart[d] = "23:58";
    bbs.layout.pagingEnd[d] = "23:59";
  }
  bbs.layout.pagingStart[2] = c.start;
  bbs.layout.pagingEnd[2] = c.end;
  Prepare();
  if (c.pageStat) bbs.Put("PAGESTAT.RA", std::string(c.pageStat));
  EXPECT_EQ(bixo::door::session::SysopAvailable(), c.available);
}

// A start later than the end means the window runs past midnight: with 22:00 to 02:00, 23:00 and
// 01:00 are inside and 12:00 is outside. A 2 in the file refuses even at noon within the hours,
// and a 3 allows at 03:00 outside them. Unreadable text counts as 1, which leaves the decision to
// the hours, so 03:00 is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, PagingTest,
    ::testing::Values(PagingCase{"DayAfterStart", "08:00", "22:00", 8, 1, nullptr, true},
                      PagingCase{"DayBeforeEnd", "08:00", "22:00", 21, 59, nullptr, true},
                      PagingCase{"DayAtStart", "08:00", "22:00", 8, 0, nullptr, false},
                      PagingCase{"DayAtEnd", "08:00", "22:00", 22, 0, nullptr, false},
                      PagingCase{"DayLate", "08:00", "22:00", 23, 30, nullptr, false},
                      PagingCase{"NightLate", "22:00", "02:00", 23, 0, nullptr, true},
                      PagingCase{"NightEarly", "22:00", "02:00", 1, 0, "1\r\n", true},
                      PagingCase{"NightNoon", "22:00", "02:00", 12, 0, nullptr, false},
                      PagingCase{"NeverPaged", "08:00", "22:00", 12, 0, "2\r\n", false},
                      PagingCase{"AlwaysPaged", "08:00", "22:00", 3, 0, "3\r\n", true},
                      PagingCase{"GarbageIsHours", "08:00", "22:00", 3, 0, "abc\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sessiontest
