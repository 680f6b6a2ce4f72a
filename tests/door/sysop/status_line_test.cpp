// The status line's pages as the sysop sees them: rows 24 and 25 read back from the screen
// cells for a table of session records, the page-switching rules and the text window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/door/sysop/status_line.h>
#include "platform/screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_env.h"

namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
using bixo::door::core::RaConfig;
using bixo::door::core::WritableRaConfig;
using bixo::door::sysop::DrawStatusLine;

// Equals StatusBg * 16 + StatusFg as Start configures them: 1 * 16 + 15 = 0x1F. Change one and the
// other must follow.
constexpr uint8_t kStatusAttr = 0x1F;     // white on blue
// HighlightBg * 16 + HighlightFg gives 4 * 16 + 14 = 0x4E; the blink bit 0x80 on top makes it
// 0xCE.
constexpr uint8_t kHighlightAttr = 0xCE;  // yellow on red, blinking

// The session record's fields the tests fill in.
namespace off = bixo::door::core::exitinfo;
namespace cfg = bixo::door::core::raconfig;

bixo::platform::DateTime At(int year, int month, int day, int hour, int minute) {
  bixo::platform::DateTime t = testenv::DefaultStart();
  t.year = year; t.month = month; t.day = day; t.hour = hour; t.minute = minute;
  return t;
}

// An 80-column row with texts placed at 0-based columns.
std::string Row(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string r(80, ' ');
  // Each part replaces as many characters as it has, so later columns do not shift. Where parts
  // overlap, the later one wins.
  for (const auto& [col, text] : parts) r.replace(col, text.size(), text);
  // A text that runs past column 79 makes the string longer; this cuts it back to the screen's
  // width.
  r.resize(80);
  return r;
}

// The characters of one screen row, 0-based.
std::string ScreenRow(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(bixo::platform::CellAt(c, row).ch);
  return s;
}

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(testenv::DefaultStart()); }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // A clean door at the given time, with colours and an empty RemoteAccess system directory
  // (no PAGESTAT.RA, so paging follows the hours).
  void Start(const bixo::platform::DateTime& now) {
    testenv::ResetDoor(now);
    if (dir_.empty()) {
      dir_ = testenv::MakeTempDir("bixo-status-");
    }
    Lib.RaSystemDir = dir_ + "/";
    WritableRaConfig().SetU8(cfg::StatusFg, 15);
    WritableRaConfig().SetU8(cfg::StatusBg, 1);
    WritableRaConfig().SetU8(cfg::HighlightFg, 14);
    WritableRaConfig().SetU8(cfg::HighlightBg, 4);
    Lib.AnsiMode = false;
    Lib.AvatarMode = false;
    WritableExitInfo().SetStatusLinePage(10);
  }

  void PagingHours(const std::string& start, const std::string& end) {
    for (int day = 0; day < 7; ++day) {
      WritableRaConfig().SetStr(cfg::PagingStart[day], start);
      WritableRaConfig().SetStr(cfg::PagingEnd[day], end);
    }
  }

  void Str(bixo::door::core::Field f, const std::string& s) { WritableExitInfo().SetStr(f, s); }

  std::string dir_;
};

TEST_F(StatusLineTest, ColoursComeFromTheConfiguration) {
  EXPECT_EQ(bixo::door::sysop::StatusAttr(), kStatusAttr);
  EXPECT_EQ(bixo::door::sysop::HighlightAttr(), kHighlightAttr);
}

// Page 1 for a table of callers: names cut before the tags, EMSI, error-free suffixes,
// graphics tags, node numbers and the paging state from the paging hours.
struct PageOneCase {
  // One caller and the two rows expected for it. row24 and row25 are named by screen row, counted
  // from 1.
  const char* what;
  std::string name, city;
  uint16_t baud;
  const char* errorFreeSuffix;  // nullptr: not an error-free connection
  bool emsi, sysopNext, rip, ansi, avatar;
  uint8_t node;
  uint16_t security, timeLeft;
  const char* pagingStart;
  const char* pagingEnd;
  int hour, minute;
  std::string row24, row25;
};

const std::string kLongName = "Bartholomeus Alexander Vandenberghe";  // 35
// With " of " between them the city starts at column 35 + 4 = 39. A cut at column 50 leaves 11 of
// its characters, "Sint-Michie"; a cut at 57 leaves 18, "Sint-Michielsgeste".
const std::string kLongCity = "Sint-Michielsgestel Noord";            // 25

// Must stay below kLongName and kLongCity, which are initialised in order of definition and used
// here. The rows also show that security is padded to five characters, that RIP hides the ANSI and
// AVATAR tags, and that hours from 22:00 to 02:00 run over midnight: 23:00 and 01:00 are inside,
// 12:00 is outside.
const PageOneCase kPageOneCases[] = {
    {"plain ANSI caller on node 1, paging hours",
     "Jan Jansen", "Utrecht", 2400, nullptr, false, false, false, true, false, 1, 100, 45,
     "08:00", "22:00", 12, 0,
     Row({{0, "Jan Jansen of Utrecht at 2400 bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
     Row({{0, "Security: 100   Time: 45 mins"}, {43, "[ANSI]"}, {69, "[F9]=Help"}})},
    {"EMSI caller with a long name is cut at column 50, node 12",
     kLongName, kLongCity, 14400, "/ARQ", true, true, false, true, true, 12, 5, 7,
     "22:00", "02:00", 12, 0,
     Row({{0, kLongName + " of Sint-Michie"}, {51, "[EMSI]"}, {58, "[PAGE OFF]"},
          {69, "[Line:12]"}}),
     Row({{0, "Security: 5     Time: 7 mins"}, {38, "[SN]"}, {43, "[ANSI]"}, {50, "[AVT]"},
          {69, "[F9]=Help"}})},
    {"long name without EMSI is cut at column 57, node 100, RIP only",
     kLongName, kLongCity, 2400, nullptr, false, false, true, true, true, 100, 65535, 0,
     "22:00", "02:00", 23, 0,
     Row({{0, kLongName + " of Sint-Michielsgeste"}, {58, "[PAGE ON]"}, {69, "[Line:100]"}}),
     Row({{0, "Security: 65535 Time: 0 mins"}, {43, "[RIP]"}, {69, "[F9]=Help"}})},
    {"suffix without a slash gets one; paging past midnight, after it",
     "Piet", "Delft", 9600, "V42", false, false, false, false, false, 1, 10, 120,
     "22:00", "02:00", 1, 0,
     Row({{0, "Piet of Delft at 9600/V42 bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
     Row({{0, "Security: 10    Time: 120 mins"}, {69, "[F9]=Help"}})},
    {"suffix with its own slash; AVATAR only; outside the paging hours",
     "Piet", "Delft", 2400, "/MNP", false, false, false, false, true, 7, 10, 1,
     "08:00", "22:00", 23, 30,
     Row({{0, "Piet of Delft at 2400/MNP bps"}, {58, "[PAGE OFF]"}, {69, "[Line: 7]"}}),
     Row({{0, "Security: 10    Time: 1 mins"}, {50, "[AVT]"}, {69, "[F9]=Help"}})},
    {"the minute that starts the paging hours is outside them",
     "Piet", "Delft", 2400, nullptr, false, false, false, false, false, 1, 10, 1,
     "08:00", "22:00", 8, 0,
     Row({{0, "Piet of Delft at 2400 bps"}, {58, "[PAGE OFF]"}, {69, "[Line: 1]"}}),
     Row({{0, "Security: 10    Time: 1 mins"}, {69, "[F9]=Help"}})},
};

TEST_F(StatusLineTest, PageOneRowsForATableOfCallers) {
  for (const PageOneCase& c : kPageOneCases) {
    SCOPED_TRACE(c.what);
    Start(At(2026, 12, 22, c.hour, c.minute));
    PagingHours(c.pagingStart, c.pagingEnd);
    Str(off::UserName, c.name);
    Str(off::UserLocation, c.city);
    WritableExitInfo().SetU16(off::BaudRate, c.baud);
    if (c.errorFreeSuffix) {
      WritableExitInfo().SetFlag(off::ErrorFreeConnect, true);
      bixo::door::core::WritableModemConfig().SetStr(bixo::door::core::modemconfig::ErrorFreeSuffix, c.errorFreeSuffix);
    }
    WritableExitInfo().SetFlag(off::EmsiSession, c.emsi);
    WritableExitInfo().SetFlag(off::SysopNext, c.sysopNext);
    WritableExitInfo().SetFlag(off::RipMode, c.rip);
    Lib.AnsiMode = c.ansi;
    Lib.AvatarMode = c.avatar;
    Lib.NodeNumber = c.node;
    WritableExitInfo().SetU16(off::Security, c.security);
    WritableExitInfo().SetU16(off::TimeLeft, c.timeLeft);

    DrawStatusLine(1);
    EXPECT_EQ(ScreenRow(23), c.row24);
    EXPECT_EQ(ScreenRow(24), c.row25);
    EXPECT_EQ(bixo::platform::CellAt(0, 23).attr, kStatusAttr);
    EXPECT_EQ(bixo::platform::CellAt(79, 24).attr, kStatusAttr);
    EXPECT_EQ(WritableExitInfo().StatusLinePage(), 1);
  }
}

TEST_F(StatusLineTest, WantsChatBlinksOnPageOneOnly) {
  Str(off::UserName, "Jan");
  WritableExitInfo().SetFlag(off::WantsChat, true);
  DrawStatusLine(1);
  EXPECT_EQ(ScreenRow(24).substr(56, 12), "[WANTS CHAT]");
  for (int col = 56; col < 68; ++col) EXPECT_EQ(bixo::platform::CellAt(col, 24).attr, kHighlightAttr);
  EXPECT_EQ(bixo::platform::CellAt(55, 24).attr, kStatusAttr);
  EXPECT_EQ(bixo::platform::CellAt(68, 24).attr, kStatusAttr);

  DrawStatusLine(3);
  EXPECT_EQ(ScreenRow(24).find("WANTS CHAT"), std::string::npos);
  for (int col = 0; col < 80; ++col) EXPECT_EQ(bixo::platform::CellAt(col, 24).attr, kStatusAttr);
}

TEST_F(StatusLineTest, PageTwoPhonesCallsAndAge) {
  Start(At(2026, 12, 22, 12, 0));
  Str(off::VoicePhone, "030-1234567");
  Str(off::DataPhone, "030-7654321");
  Str(off::LastCallTime, "21:15");
  Str(off::LastCallDate, "12-20-26");
  WritableExitInfo().SetS32(off::TimesCalled, 42);
  Str(off::FirstCallDate, "01-05-95");
  Str(off::BirthDate, "12-23-80");  // birthday tomorrow
  DrawStatusLine(2);
  EXPECT_EQ(ScreenRow(23),
            Row({{0, "Voice#: 030-1234567"},
                 {22, "Last Call    : 21:15 on 20-Dec-26  First Call : 05-Jan-95"}}));
  EXPECT_EQ(ScreenRow(24), Row({{0, "Data #: 030-7654321"}, {22, "Times Called : 42"},
                                {47, "Age : 45"}, {58, "Birthdate : 23-Dec-80"}}));
}

TEST_F(StatusLineTest, PageThreeTransfersAndFlags) {
  WritableExitInfo().SetS32(off::UploadsK, 1234);
  WritableExitInfo().SetS32(off::Uploads, -3);  // a negative count shows as 0
  WritableExitInfo().SetS32(off::DownloadsK, 56789);
  WritableExitInfo().SetS32(off::Downloads, 345);
  const uint8_t flags[4] = {0x05, 0x00, 0xFF, 0x80};
  for (int i = 0; i < 4; ++i) WritableExitInfo().SetU8(off::UserFlags[i], flags[i]);
  DrawStatusLine(3);
  EXPECT_EQ(ScreenRow(23),
            Row({{0, "UpLoads: 1234k, 0 files"}, {32, "Downloads: 56789k, 345 files"}}));
  EXPECT_EQ(ScreenRow(24),
            Row({{0, "Flags: (A):X-X-----  (B):--------  (C):XXXXXXXX  (D):-------X"}}));
}

TEST_F(StatusLineTest, PageFourLastCallerClockAndEvent) {
  Start(At(2026, 12, 22, 9, 5));
  Str(off::LastCallerName, "Kees Koper");
  WritableExitInfo().SetS32(off::TotalCalls, 98765);
  WritableExitInfo().SetU8(off::EventStatus, 1);
  Str(off::EventStartTime, "03:00");
  WritableExitInfo().SetU8(off::EventErrorLevel, 10);
  Str(off::UserComment, std::string(" \t nice caller\xFF ") + '\0');
  DrawStatusLine(4);
  EXPECT_EQ(ScreenRow(23), Row({{0, "Last Caller: Kees Koper    Total System Calls : 98765"},
                                {67, "[Time:09:05]"}}));
  EXPECT_EQ(ScreenRow(24), Row({{0, "Next Event: 03:00, errlvl: 10, Com: nice caller"}}));

  WritableExitInfo().SetU8(off::EventStatus, 0);
  Str(off::UserComment, " \t ");
  DrawStatusLine(14);
  EXPECT_EQ(ScreenRow(24), Row({{0, "Next Event: none, errlvl: 0"}}));
}

TEST_F(StatusLineTest, PageFiveMessagesLanguageAndHandle) {
  WritableExitInfo().SetU16(off::MsgsPosted, 17);
  WritableExitInfo().SetS32(off::HighMsgRead, 900);
  WritableExitInfo().SetU16(off::UserGroup, 3);
  WritableExitInfo().SetS32(off::NetmailCredit, 250);
  Str(off::UserHandle, "Kaasboer");
  bixo::door::core::WritableLanguageRecord().SetName("Nederlands");
  DrawStatusLine(5);
  EXPECT_EQ(ScreenRow(23), Row({{0, "Msgs posted    : 17"}, {29, "Highread : 900"},
                                {55, "Nederlands"}, {67, "Group : 3"}}));
  EXPECT_EQ(ScreenRow(24), Row({{0, "Netmail credit : 250"}, {29, "Handle   : Kaasboer"}}));
}

TEST_F(StatusLineTest, PageSixIsCentred) {
  DrawStatusLine(6);
  for (int row : {23, 24}) {
    std::string r = ScreenRow(row);
    size_t first = r.find_first_not_of(' ');
    size_t last = r.find_last_not_of(' ');
    // Stops the test on a blank row, where the length below would mean nothing.
    ASSERT_NE(first, std::string::npos);
    size_t len = last - first + 1;
    // Integer division decides odd lengths: a text of 11 characters starts at 40 - 5 = 35.
    EXPECT_EQ(first, 40 - len / 2) << r;
  }
}

// Page 7: the EMSI software's last word goes to the second line, the requests end at column 79.
struct PageSevenCase {
  const char* what;
  bool emsi;
  std::string software, requests;
  std::string row24, row25;
};

TEST_F(StatusLineTest, PageSevenEmsiDetails) {
  const PageSevenCase cases[] = {
      {"no EMSI", false, "FrontDoor 2.12", "ZAP", Row({{0, "BIXO: caller did not use EMSI"}}),
       Row({})},
      {"software of one word", true, "Mystic", "PUA,HAT",
       Row({{0, "EMSI software: Mystic"}}), Row({{0, "EMSI version: "}, {72, "PUA,HAT"}})},
      {"last word moves down", true, "FrontDoor 2.12", "PUA",
       Row({{0, "EMSI software: FrontDoor "}}),
       Row({{0, "EMSI version: 2.12"}, {76, "PUA"}})},
      {"several spaces: only the last word moves", true, "Terminate 5.0 beta", "",
       Row({{0, "EMSI software: Terminate 5.0 "}}), Row({{0, "EMSI version: beta"}})},
  };
  for (const PageSevenCase& c : cases) {
    SCOPED_TRACE(c.what);
    Start(testenv::DefaultStart());
    WritableExitInfo().SetFlag(off::EmsiSession, c.emsi);
    Str(off::EmsiSoftware, c.software);
    Str(off::EmsiRequests, c.requests);
    DrawStatusLine(7);
    EXPECT_EQ(ScreenRow(23), c.row24);
    EXPECT_EQ(ScreenRow(24), c.row25);
  }
}

TEST_F(StatusLineTest, PageEightIsTwoBlankBars) {
  DrawStatusLine(8);
  for (int row : {23, 24}) {
    EXPECT_EQ(ScreenRow(row), std::string(80, ' '));
    for (int col = 0; col < 80; ++col) EXPECT_EQ(bixo::platform::CellAt(col, row).attr, kStatusAttr);
  }
}

TEST_F(StatusLineTest, PageNineListsTheHotKeys) {
  DrawStatusLine(9);
  const std::string line1 =
      "ALT: [C]hat [E]dit [J]Dos shell [H]angup [L]ockOut [N]extOn [Q]uit to BBS";
  const std::string line2 =
      "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats";
  // Guards the expected texts themselves: both must fit in 80 columns, or Row would cut them
  // without notice.
  EXPECT_EQ(line1.size(), 73u);
  EXPECT_EQ(line2.size(), 79u);
  EXPECT_EQ(ScreenRow(23), Row({{0, line1}}));
  EXPECT_EQ(ScreenRow(24), Row({{0, line2}}));
}

// Page numbers: the page on screen is not drawn again unless forced with +10; 0 and values
// above 20 do nothing.
TEST_F(StatusLineTest, PageNumberRules) {
  DrawStatusLine(3);
  ASSERT_EQ(ScreenRow(23).substr(0, 8), "UpLoads:");
  bixo::platform::CellAt(0, 23).ch = '#';

  DrawStatusLine(3);
  EXPECT_EQ(bixo::platform::CellAt(0, 23).ch, '#');
  for (uint8_t p : {0, 21, 255}) {
    DrawStatusLine(p);
    EXPECT_EQ(bixo::platform::CellAt(0, 23).ch, '#') << int(p);
    EXPECT_EQ(WritableExitInfo().StatusLinePage(), 3) << int(p);
  }
  DrawStatusLine(13);
  EXPECT_EQ(bixo::platform::CellAt(0, 23).ch, 'U');
  EXPECT_EQ(WritableExitInfo().StatusLinePage(), 3);
}

// Page 10 gives the rows back in light grey on black; a page takes them again and moves a
// cursor off the status rows. The local attribute is what it was before.
TEST_F(StatusLineTest, WindowAndCursorFollowThePage) {
  WritableExitInfo().SetStatusLinePage(1);
  DrawStatusLine(11);
  EXPECT_EQ(bixo::platform::screen.winBottom, 23);

  bixo::platform::screen.TextAttr = 0x2A;
  DrawStatusLine(10);
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x2A);
  EXPECT_EQ(bixo::platform::screen.winTop, 1);
  EXPECT_EQ(bixo::platform::screen.winBottom, 25);
  for (int row : {23, 24}) {
    EXPECT_EQ(ScreenRow(row), std::string(80, ' '));
    for (int col = 0; col < 80; ++col) EXPECT_EQ(bixo::platform::CellAt(col, row).attr, 7);
  }

  bixo::platform::GotoXY(5, 25);
  DrawStatusLine(1);
  EXPECT_EQ(bixo::platform::screen.winBottom, 23);
  EXPECT_EQ(bixo::platform::screen.cursorX, 5);
  EXPECT_EQ(bixo::platform::screen.cursorY, 23);
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x2A);

  bixo::platform::GotoXY(7, 10);
  DrawStatusLine(2);
  EXPECT_EQ(bixo::platform::screen.cursorX, 7);
  EXPECT_EQ(bixo::platform::screen.cursorY, 10);
}

// A drop file with page 0: the start-up redraw (page + 10) switches the status line off.
TEST_F(StatusLineTest, PageZeroFromTheDropFileMeansOff) {
  WritableExitInfo().SetStatusLinePage(0);
  bixo::platform::CellAt(3, 24) = {'x', 0x4F};
  DrawStatusLine(uint8_t(WritableExitInfo().StatusLinePage() + 10));
  EXPECT_EQ(WritableExitInfo().StatusLinePage(), 10);
  EXPECT_EQ(bixo::platform::CellAt(3, 24).ch, ' ');
  EXPECT_EQ(bixo::platform::CellAt(3, 24).attr, 7);
  EXPECT_EQ(bixo::platform::screen.winBottom, 25);

  // Off while already off: the rows belong to the door's text and are left alone.
  bixo::platform::CellAt(3, 24) = {'x', 0x4F};
  DrawStatusLine(20);
  EXPECT_EQ(bixo::platform::CellAt(3, 24).ch, 'x');
}

// Ages around a birthday, two-digit years on both sides of this year's, malformed dates.
TEST_F(StatusLineTest, CallerAge) {
  struct Case {
    const char* birth;
    bixo::platform::DateTime today;
    int age;
  };
  const Case cases[] = {
      {"02-29-80", At(1996, 2, 28, 12, 0), 15},
      {"02-29-80", At(1996, 3, 1, 12, 0), 16},
      {"12-22-90", At(2026, 12, 22, 12, 0), 36},  // birthday today
      {"12-23-90", At(2026, 12, 22, 12, 0), 35},
      {"11-30-90", At(2026, 12, 22, 12, 0), 36},
      {"06-15-01", At(2026, 12, 22, 12, 0), 25},
      {"01-01-99", At(1996, 6, 1, 12, 0), 97},    // a year above this year's: 1899
      {"12-22-26", At(2026, 12, 22, 12, 0), 0},   // this year
      {"13-01-80", At(2026, 12, 22, 12, 0), 0},
      {"00-10-80", At(2026, 12, 22, 12, 0), 0},
      {"01-32-80", At(2026, 12, 22, 12, 0), 0},
      {"01-00-80", At(2026, 12, 22, 12, 0), 0},
      {"ab-cd-ef", At(2026, 12, 22, 12, 0), 0},
      {"01-01--5", At(2026, 12, 22, 12, 0), 0},
      {" 1- 2-80", At(2026, 12, 22, 12, 0), 46},  // blanks around the digits
      {"", At(2026, 12, 22, 12, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.birth);
    Start(c.today);
    Str(off::BirthDate, c.birth);
    EXPECT_EQ(bixo::door::sysop::CallerAge(), c.age);
  }
}

}  // namespace
