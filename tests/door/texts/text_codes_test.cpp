// Text codes as they pass the output channel: the ^F and ^K fields of a session record built
// here, field widths, the backtick codes on both screens, the control actions and the
// collectors, codes split over writes, and the files the codes read.
#include <bixo/door/texts/text_codes.h>

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/texts/prompts.h"
#include "door/texts/texts_hooks.h"
#include <bixo/platform/clock.h>
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/door/console/console_fixture.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tools/lib/bbs_files.h"
#include "door/console/output_channel_internal.h"
#include "door/texts/text_codes_internal.h"
#include "door/console/screen_control_internal.h"

namespace {

using consoletest::Caller;
using consoletest::Sent;
using consoletest::Visible;
using bixo::door::console::Write;
using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
using bixo::door::core::RaConfig;
using bixo::door::core::WritableRaConfig;
using bixo::door::texts::textCodes;

// A session record with a different value in every field the codes show.
void FillSessionRecord() {
  auto& ei = WritableExitInfo();
  ei.SetU16(bixo::door::core::exitinfo::BaudRate, 2400);
  ei.SetS32(bixo::door::core::exitinfo::TotalCalls, 1234);
  ei.SetStr(bixo::door::core::exitinfo::LastCallerName, "Piet Puk");
  ei.SetStr(bixo::door::core::exitinfo::UserName, "Jan Jansen");
  ei.SetStr(bixo::door::core::exitinfo::UserLocation, "Utrecht");
  ei.SetStr(bixo::door::core::exitinfo::UserAddress1, "Dorpsstraat 1");
  ei.SetStr(bixo::door::core::exitinfo::UserAddress2, "1234 AB");
  ei.SetStr(bixo::door::core::exitinfo::UserAddress3, "Nederland");
  ei.SetStr(bixo::door::core::exitinfo::UserHandle, "JJ");
  ei.SetStr(bixo::door::core::exitinfo::UserComment, "good caller");
  ei.SetStr(bixo::door::core::exitinfo::DataPhone, "030-1111111");
  ei.SetStr(bixo::door::core::exitinfo::VoicePhone, "030-2222222");
  ei.SetStr(bixo::door::core::exitinfo::LastCallTime, "21:15");
  ei.SetStr(bixo::door::core::exitinfo::LastCallDate, "12-20-26");
  ei.SetU8(bixo::door::core::exitinfo::UserAttributes1, 0x08 | 0x40);  // ANSI, bit 6
  ei.SetU8(bixo::door::core::exitinfo::UserAttributes2, 0x01 | 0x80);  // bits 0 and 7
  ei.SetU8(bixo::door::core::exitinfo::UserFlags[0], 0x81);  // flags A
  ei.SetU8(bixo::door::core::exitinfo::UserFlags[3], 0x0F);  // flags D
  ei.SetS32(bixo::door::core::exitinfo::NetmailCredit, 7);
  ei.SetU16(bixo::door::core::exitinfo::MsgsPosted, 42);
  ei.SetU16(bixo::door::core::exitinfo::Security, 100);
  ei.SetS32(bixo::door::core::exitinfo::HighMsgRead, 555);
  ei.SetS32(bixo::door::core::exitinfo::TimesCalled, 12);
  ei.SetS32(bixo::door::core::exitinfo::Uploads, 3);
  ei.SetS32(bixo::door::core::exitinfo::Downloads, 10);
  ei.SetS32(bixo::door::core::exitinfo::UploadsK, 300);
  ei.SetS32(bixo::door::core::exitinfo::DownloadsK, 1000);
  ei.SetS16(bixo::door::core::exitinfo::ElapsedToday, 25);
  ei.SetU16(bixo::door::core::exitinfo::ScreenLength, 24);
  ei.SetStr(bixo::door::core::exitinfo::FirstCallDate, "01-02-95");
  ei.SetStr(bixo::door::core::exitinfo::BirthDate, "03-04-70");
  ei.SetStr(bixo::door::core::exitinfo::SubscriptionDate, "05-06-27");
  ei.SetU8(bixo::door::core::exitinfo::DateFormat, 2);  // MM-DD-YY
  ei.SetStr(bixo::door::core::exitinfo::ForwardTo, "");
  ei.SetU16(bixo::door::core::exitinfo::MsgArea, 3);
  ei.SetU16(bixo::door::core::exitinfo::FileArea, 4);
  ei.SetU8(bixo::door::core::exitinfo::DefaultProtocol, 'Z');
  ei.SetU16(bixo::door::core::exitinfo::FileGroup, 2);
  ei.SetU8(bixo::door::core::exitinfo::Sex, 1);
  ei.SetU16(bixo::door::core::exitinfo::MsgGroup, 1);
  ei.SetStr(bixo::door::core::exitinfo::EventStartTime, "04:30");
  ei.SetU16(bixo::door::core::exitinfo::TimeLeft, 61);
  ei.SetU16(bixo::door::core::exitinfo::PageCount, 2);
  ei.SetU16(bixo::door::core::exitinfo::DownloadLimit, 900);
}

// A group file of 153-byte records with the given names.
std::string GroupFile(const std::vector<std::string>& names) {
  std::string f;
  for (const std::string& n : names) {
    std::string rec(153, '\0');
    rec[2] = char(n.size());
    rec.replace(3, n.size(), n);
    f += rec;
  }
  return f;
}

class TextCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    consoletest::StartDoor(Caller::Ansi);
    bbs.Write();
    bbs.Enter();
    Lib.RaSystemDir = bbs.dir;
    Lib.DoorStarted = true;
    Lib.LocalMode = true;
    Lib.AnsiMode = true;
    Lib.AvatarMode = false;
    Lib.NodeNumber = 3;
    WritableRaConfig().SetStr(bixo::door::core::raconfig::MsgBaseDir, bbs.dir + "msgbase");
    std::filesystem::create_directories(bbs.dir + "msgbase");
    FillSessionRecord();
    bixo::door::core::WritableLanguageRecord().SetName("Nederlands");
    Sent().clear();
  }
  void TearDown() override {
    bixo::door::texts::SetTextsHooks(nullptr);
    consoletest::StopDoor();
  }
  // What the caller receives for one write.
  std::string Out(const std::string& text) {
    Sent().clear();
    Write(text);
    return Sent();
  }
  testenv::BbsTree bbs;
};

struct FieldCase {
  std::string code;     // what follows the control character
  std::string want;
};

class CallerFields : public TextCodesTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(CallerFields, ExpandToTheSessionRecord) {
  bbs.Put("FGROUPS.RA", GroupFile({"Programs", "Games"}));
  EXPECT_EQ(Visible(Out("\x06" + GetParam().code)), Visible(GetParam().want));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallerFields,
    ::testing::Values(
        FieldCase{"A", "Jan Jansen"}, FieldCase{"a", "Jan Jansen"}, FieldCase{"B", "Utrecht"},
        FieldCase{"C", "Unknown"}, FieldCase{"D", "030-1111111"}, FieldCase{"E", "030-2222222"},
        FieldCase{"F", "12-20-26 "}, FieldCase{"G", "21:15"}, FieldCase{"H", "X------X"},
        FieldCase{"I", "--------"}, FieldCase{"K", "XXXX----"}, FieldCase{"L", "7"},
        FieldCase{"M", "42"}, FieldCase{"N", "555"}, FieldCase{"O", "100"}, FieldCase{"P", "12"},
        FieldCase{"Q", "3"}, FieldCase{"R", "300"}, FieldCase{"S", "10"}, FieldCase{"T", "1000"},
        FieldCase{"U", "25"}, FieldCase{"V", "24"}, FieldCase{"W", "Jan"},
        FieldCase{"X", "ON "}, FieldCase{"Y", "OFF"}, FieldCase{"Z", "OFF"},
        FieldCase{"0", "ON "}, FieldCase{"1", "OFF"}, FieldCase{"2", "ON "},
        FieldCase{"3", "JJ"}, FieldCase{"4", "01-02-95 "}, FieldCase{"5", "03-04-70 "},
        FieldCase{"6", "05-06-27 "}, FieldCase{"8", "OFF"}, FieldCase{";", "OFF"},
        FieldCase{"(", "ON "}, FieldCase{"=", "OFF"}, FieldCase{">", "Nobody"},
        FieldCase{"?", "2"}, FieldCase{"@", "3"}, FieldCase{"[", "900"},
        FieldCase{"\\", "Nederlands"}, FieldCase{"]", "good caller"},
        FieldCase{"$", "Dorpsstraat 1"}, FieldCase{"%", "1234 AB"}, FieldCase{"&", "Nederland"},
        FieldCase{"'", "Male"}, FieldCase{"!", "Z"}, FieldCase{"*", "2"}, FieldCase{"+", "1"},
        FieldCase{"#", "Games"}, FieldCase{")", ""}, FieldCase{"7", ""},
        // Field widths: dots set the width and show nothing; numbers are right-aligned, texts
        // left-aligned; both are cut to the width.
        FieldCase{"...O", "100"}, FieldCase{".....O", "  100"}, FieldCase{"..O", "10"},
        FieldCase{"...A", "Jan"}, FieldCase{"............A", "Jan Jansen  "},
        FieldCase{"....7", "    "}, FieldCase{"...?", "  2"}),
    [](const auto& info) { return "Code_" + testenv::CaseName(info.param.code); });

class SystemFields : public TextCodesTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(SystemFields, ExpandToTheSystem) {
  // MSGINFO.BBS: lowest 5, highest 900, count 321; USERS.BBS with three records.
  bbs.Put("msgbase/MSGINFO.BBS", std::string("\x05\x00\x84\x03\x41\x01", 6));
  bbs.Put("msgbase/USERS.BBS", std::string(3 * 1016, 'u'));
  EXPECT_EQ(Visible(Out("\x0B" + GetParam().code)), Visible(GetParam().want));
}

// The fake clock stands at Tuesday 22 December 2026, 12:00.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemFields,
    ::testing::Values(
        FieldCase{"1", "3"}, FieldCase{"2", "4"}, FieldCase{"A", "1234"},
        FieldCase{"B", "Piet Puk"}, FieldCase{"C", "321"}, FieldCase{"D", "5"},
        FieldCase{"E", "900"}, FieldCase{"F", "2"}, FieldCase{"G", "Tuesday"},
        FieldCase{"s", "Tue"}, FieldCase{"H", "3"}, FieldCase{"I", "12:00"},
        FieldCase{"J", "12-22-26 "}, FieldCase{"M", "25"}, FieldCase{"N", "00"},
        FieldCase{"P", "00"}, FieldCase{"O", "61"}, FieldCase{"R", "2400"},
        FieldCase{"V", "04:30"}, FieldCase{"W", "03"}, FieldCase{"Q", ""},
        FieldCase{"......C", "   321"}, FieldCase{"..G", "Tu"}, FieldCase{"...X", "   "},
        FieldCase{"....\\", "\x1b[K    "}),
    [](const auto& info) { return "Code_" + testenv::CaseName(info.param.code); });

// Files the codes read that are missing or short give "0" or an empty name.
TEST_F(TextCodesTest, MissingOrShortFilesGiveZeroOrNothing) {
  EXPECT_EQ(Out("\x0B" "C|\x0B" "D|\x0B" "H|\x06#|\x06)|"), "0|0|0|||");
  bbs.Put("msgbase/MSGINFO.BBS", std::string("\x05\x00", 2));
  bbs.Put("FGROUPS.RA", GroupFile({"Programs"}) + std::string(100, 'x'));   // record 2 cut short
  EXPECT_EQ(Out("\x0B" "E|\x06#"), "0|");
  WritableExitInfo().SetU16(bixo::door::core::exitinfo::FileGroup, 0);  // group 0: no record
  EXPECT_EQ(Out("\x06#"), "");
}

// Counts from the record that would divide by zero or overflow give a plain number.
TEST_F(TextCodesTest, RatiosNeverDivideByZero) {
  WritableExitInfo().SetS32(bixo::door::core::exitinfo::Uploads, -1);
  WritableExitInfo().SetS32(bixo::door::core::exitinfo::Downloads, 10);
  WritableExitInfo().SetS32(bixo::door::core::exitinfo::UploadsK, -2);
  WritableExitInfo().SetS32(bixo::door::core::exitinfo::DownloadsK, INT32_MIN);
  EXPECT_EQ(Out("\x06?|\x06@"), "0|0");   // NumStr writes no negative numbers
}

// A .RAL in which every prompt a field or a date is made of carries a colour (prompt 652 with
// FFh in its text, so its colour code stands after its first space), and the caller's date
// style 4, which names the month.
class ColouredPrompts : public TextCodesTest, public ::testing::WithParamInterface<FieldCase> {
 protected:
  void SetUp() override {
    TextCodesTest::SetUp();
    std::vector<tools::RalPrompt> ral(653);
    auto colour = [&](uint16_t n, uint8_t c) {
      ral[n - 1] = {c, bixo::door::texts::DefaultPrompt(n)};
    };
    for (uint16_t n : {1, 2, 117, 118, 489, 651, 653}) colour(n, 14);
    for (uint16_t n = 251; n <= 257; ++n) colour(n, uint8_t(n - 240));
    for (uint16_t n = 384; n <= 395; ++n) colour(n, 12);
    for (uint16_t n = 477; n <= 480; ++n) colour(n, 10);
    ral[651] = {13, "Male person\xFF"};
    bbs.Put("ENGLISH.RAL", tools::MakeRal(ral));
    WritableExitInfo().SetLanguageNumber(1);
    bixo::door::texts::LoadPrompts();
    WritableExitInfo().SetU8(bixo::door::core::exitinfo::DateFormat, 4);
  }
};

// The field shows the prompt's characters and never its colour code, on either screen; the
// width counts and cuts only what shows.
TEST_P(ColouredPrompts, FieldsShowOnlyTheText) {
  ASSERT_NE(bixo::door::texts::GetPrompt(256).find('`'), std::string::npos) << "no colour in the .RAL";
  bixo::platform::ClrScr();
  const std::string sent = Out(GetParam().code + "|");
  EXPECT_EQ(Visible(sent), Visible(GetParam().want + "|"));
  EXPECT_EQ(consoletest::LocalRow(1).substr(0, GetParam().want.size() + 1), GetParam().want + "|");
  EXPECT_EQ(consoletest::LocalRow(1).find('`'), std::string::npos) << consoletest::LocalRow(1);
}

// The fake clock stands at Tuesday 22 December 2026; the last call was on 12-20-26.
INSTANTIATE_TEST_SUITE_P(
    Table, ColouredPrompts,
    ::testing::Values(
        FieldCase{"\x0BG", "Tuesday"}, FieldCase{"\x0BS", "Tue"}, FieldCase{"\x0B..G", "Tu"},
        FieldCase{"\x0B.........G", "Tuesday  "}, FieldCase{"\x0B..S", "Tu"},
        FieldCase{"\x0BJ", "22-Dec-26"}, FieldCase{"\x0B.....J", "22-De"},
        FieldCase{"\x06" "F", "20-Dec-26"}, FieldCase{"\x06....F", "20-D"},
        FieldCase{"\x06" "4", "02-Jan-95"}, FieldCase{"\x06" "5", "04-Mar-70"},
        FieldCase{"\x06'", "Male person"}, FieldCase{"\x06......'", "Male p"},
        FieldCase{"\x06X", "ON "}, FieldCase{"\x06Y", "OFF"}, FieldCase{"\x06..X", "ON"},
        FieldCase{"\x06....Y", "OFF "}, FieldCase{"\x06=", "OFF"},
        FieldCase{"\x06<", "DD-Mmm-YY"}, FieldCase{"\x06...<", "DD-"},
        FieldCase{"\x06>", "Nobody"}, FieldCase{"\x06........>", "Nobody  "}),
    [](const auto& info) {
      const std::string& code = info.param.code;
      return std::string(code[0] == 0x0B ? "System_" : "Caller_") + testenv::CaseName(code.substr(1));
    });

// A prompt written as a text (the prompt code, the more prompt) shows in its colour: the code
// acts and nothing of it is shown. Dates made of a prompt, as the status line and the log use
// them, are the nine characters that show.
TEST_F(TextCodesTest, ColouredPromptAsATextTakesItsColour) {
  bbs.Put("ENGLISH.RAL", tools::MakeRal({{14, "Y Yes"}, {12, "N No"}}));
  WritableExitInfo().SetLanguageNumber(1);
  bixo::door::texts::LoadPrompts();
  bixo::platform::screen.TextAttr = 7;
  bixo::door::console::screenControl.RemoteAttr = 7;
  bixo::platform::ClrScr();
  EXPECT_EQ(Visible(Out("\x0B]001")), Visible("\x1b[1;33mY Yes"));
  EXPECT_EQ(consoletest::LocalRow(1).substr(0, 6), "Y Yes ");
  EXPECT_EQ(bixo::platform::CellAt(0, 0).attr, 14);
}

struct BacktickCase {
  const char* name;
  Caller caller;
  std::string text;
  std::string sent;         // what the caller receives
  int x, y;                 // the local cursor afterwards (the write starts at 3,5)
  uint8_t attr;             // TextAttr afterwards (the write starts with 7)
};

class Backticks : public TextCodesTest, public ::testing::WithParamInterface<BacktickCase> {};

TEST_P(Backticks, ActOnBothScreens) {
  const BacktickCase& c = GetParam();
  Lib.AnsiMode = c.caller == Caller::Ansi;
  Lib.AvatarMode = c.caller == Caller::Avatar;
  bixo::platform::screen.TextAttr = 7;
  bixo::door::console::screenControl.RemoteAttr = 7;
  bixo::platform::GotoXY(3, 5);
  EXPECT_EQ(Visible(Out(c.text)), Visible(c.sent));
  EXPECT_EQ(bixo::platform::WhereX(), c.x);
  EXPECT_EQ(bixo::platform::WhereY(), c.y);
  EXPECT_EQ(int(bixo::platform::screen.TextAttr), int(c.attr));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Backticks,
    ::testing::Values(
        BacktickCase{"ColourAnsi", Caller::Ansi, "`A14:x", "\x1b[1;33mx", 4, 5, 14},
        BacktickCase{"ColourHex", Caller::Ansi, "`A$1F:x", "\x1b[1;44mx", 4, 5, 0x1F},
        BacktickCase{"ColourPlainCallerKeepsAttr", Caller::Plain, "`A14:x", "x", 4, 5, 7},
        BacktickCase{"ColourAvatar", Caller::Avatar, "`a14:", "\x16\x01\x0e", 3, 5, 14},
        BacktickCase{"PaletteIsZero", Caller::Ansi, "`P3:", "\x1b[30m", 3, 5, 0},
        BacktickCase{"Foreground", Caller::Ansi, "`F12:", "\x1b[1;31m", 3, 5, 12},
        BacktickCase{"Background", Caller::Ansi, "`B1:", "\x1b[44m", 3, 5, 0x17},
        BacktickCase{"High", Caller::Ansi, "`H:", "\x1b[1m", 3, 5, 15},
        BacktickCase{"Low", Caller::Ansi, "`A15:`L:", "\x1b[1m\x1b[0m", 3, 5, 7},
        BacktickCase{"ClearEol", Caller::Ansi, "`E:", "\x1b[K", 3, 5, 7},
        BacktickCase{"ClearScreen", Caller::Ansi, "`S:", ":\b \b\x1b[0;36m\x1b[2J\x1b[H", 1, 1, 3},
        BacktickCase{"CentreDoesNothingHere", Caller::Ansi, "x`C:", "x", 4, 5, 7},
        BacktickCase{"ColumnAbsolute", Caller::Ansi, "`X10:", "\x1b[7C", 10, 5, 7},
        BacktickCase{"ColumnRelative", Caller::Ansi, "`X+5:", "\x1b[5C", 8, 5, 7},
        BacktickCase{"ColumnRelativeStopsAt1", Caller::Ansi, "`X-9:", "\x1b[5H", 1, 5, 7},
        BacktickCase{"RowAbsolute", Caller::Ansi, "`Y2:", "\x1b[3A", 3, 2, 7},
        BacktickCase{"RowRelative", Caller::Ansi, "`y-2:", "\x1b[2A", 3, 3, 7},
        BacktickCase{"GotoRelativeRow", Caller::Ansi, "`G10,+1:", "\x1b[6;10H", 10, 6, 7},
        BacktickCase{"GotoBothRelative", Caller::Ansi, "`G-1,-9:", "\x1b[;2H", 2, 1, 7},
        BacktickCase{"GotoWithoutComma", Caller::Ansi, "`G10:x", "x", 4, 5, 7},
        BacktickCase{"RepeatDashes", Caller::Ansi, "`D45,3:", "---", 6, 5, 7},
        BacktickCase{"RepeatAvatar", Caller::Avatar, "`D45,3:", "\x19-\x03", 6, 5, 7},
        BacktickCase{"RepeatWithoutComma", Caller::Ansi, "`D45:x", "x", 4, 5, 7},
        BacktickCase{"UserCodeWithoutHook", Caller::Ansi, "`U12AB:x", "x", 4, 5, 7},
        BacktickCase{"TwoBackticksAreOne", Caller::Ansi, "``x", "`x", 5, 5, 7},
        BacktickCase{"UnknownLetterShown", Caller::Ansi, "`Zx", "`Zx", 6, 5, 7},
        BacktickCase{"DigitAfterBacktickShown", Caller::Ansi, "`1x", "`1x", 6, 5, 7},
        BacktickCase{"BadParameterShown", Caller::Ansi, "`A1Lx", "`A1Lx", 8, 5, 7},
        BacktickCase{"OutsideTheSetShown", Caller::Ansi, "`A1!", "`A1!", 7, 5, 7},
        BacktickCase{"CutAtTenCharacters", Caller::Ansi, "`X+0000000005:", "", 3, 5, 7}),
    [](const auto& info) { return std::string(info.param.name); });

std::string hookParams;
void RecordBacktickHook(const std::string& p) { hookParams += p + ";"; }

TEST_F(TextCodesTest, UserCodeCallsTheInstalledHook) {
  hookParams.clear();
  textCodes.BacktickHook = RecordBacktickHook;
  EXPECT_EQ(Out("a`U12,AB:b`u:"), "ab");
  EXPECT_EQ(hookParams, "12,AB;;");
}

TEST_F(TextCodesTest, SettingsSwitchTheCodesOff) {
  textCodes.RaTextCodes = false;
  // Backtick codes are their own setting.
  EXPECT_EQ(Visible(Out("\x06" "A\x0B" "G\x01\x18`A3:x")),
            Visible("\x06" "A\x0B" "G\x01\x18\x1b[36mx"));
  textCodes.RaTextCodes = true;
  bixo::door::console::output.BacktickCodes = false;
  EXPECT_EQ(Visible(Out("`A3:\x06" "A")), Visible("`A3:Jan Jansen"));
}

// The collectors: prompt number, colour, and a plain ^Z.
TEST_F(TextCodesTest, PromptAndColourCollectors) {
  EXPECT_EQ(Out("\x0B]065"), bixo::door::texts::GetPrompt(65));
  EXPECT_EQ(Out("<\x0B]000>"), "<>");
  bixo::platform::screen.TextAttr = 7;
  EXPECT_EQ(Visible(Out("\x0B[1fx\x1a")), Visible("\x1b[1;44mx"));
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x1F);
}

// ^L clears, ^W waits a second on the clock, ^A waits for Enter and takes the keys before it.
TEST_F(TextCodesTest, ControlActions) {
  // ^L is AVATAR's clear screen too: the AVATAR stage clears before the text codes see it.
  bixo::platform::GotoXY(5, 5);
  EXPECT_EQ(Visible(Out("ab\x0C" "c")), Visible("ab\x16\x01\x03\x0C" "c"));
  EXPECT_EQ(consoletest::LocalRow(1).substr(0, 2), "c ");
  const uint32_t before = bixo::platform::BiosTicks();
  EXPECT_EQ(Out("\x17"), "");
  EXPECT_EQ(bixo::platform::BiosTicks() - before, 18u);   // (1000 + 27) div 55 ticks
  bixo::platform::ScriptKeys("xy\rz");
  EXPECT_EQ(Out("1\x01" "2"), "12");
  EXPECT_EQ(bixo::door::console::DoorReadKey(), 'z');
}

// In a local session the caller sits at the local screen: the bell rings there.
TEST_F(TextCodesTest, BellIsTheCallers) {
  const uint32_t bells = bixo::platform::screen.bells;
  EXPECT_EQ(Out("\x07"), "\x07");
  EXPECT_EQ(bixo::platform::screen.bells - bells, 1u);
}

std::vector<std::string> commands;
void RecordCommand(const std::string& line) {
  commands.push_back(line);
  bixo::platform::ConsoleWrite("SHELL OUTPUT");   // what the program leaves on the local screen
}
constexpr bixo::door::texts::TextsHooks kRecordingShell{nullptr, RecordCommand};

// ^X: only with CONFIG.RA's flag, only through the installed shell, the screen put back.
TEST_F(TextCodesTest, CommandCodeNeedsTheFlagAndTheShell) {
  commands.clear();
  bixo::door::texts::SetTextsHooks(&kRecordingShell);
  EXPECT_EQ(Out("a\x18" "echo hi|b"), "aecho hi|b");   // flag off: the ^X is dropped
  EXPECT_TRUE(commands.empty());

  WritableRaConfig().SetU8(bixo::door::core::raconfig::CommandCodeAllowed, 1);
  bixo::platform::GotoXY(1, 1);
  Write("before");
  EXPECT_EQ(Out("\x18" "doors\\game.exe *N; $(rm -rf /)|after"), "after");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "doors\\game.exe *N; $(rm -rf /)");
  EXPECT_EQ(bixo::platform::ScreenText().substr(0, 6), "before");   // the saved screen is back
  EXPECT_EQ(bixo::platform::ScreenText().find("SHELL OUTPUT"), std::string::npos);

  bixo::door::texts::SetTextsHooks(nullptr);                // no shell: nothing runs
  EXPECT_EQ(Out("\x18" "x|y"), "y");
  EXPECT_EQ(commands.size(), 1u);
}

// Every code gives the same result however its bytes are split over two writes.
TEST_F(TextCodesTest, CodesSplitAtEveryBytePosition) {
  bbs.Put("msgbase/USERS.BBS", std::string(2 * 1016, 'u'));
  const std::string texts[] = {
      "<\x06....O>", "<\x0B" "H>", "<`A$1F:x`L:>", "<`G10,+1:>", "<`D45,3:>", "<``>",
      "<`Zq>", "<\x0B]065>", "<\x0B[1Fz>", "<\x06" "A\x0B" "W>", "<`X+5:\x06...A>"};
  for (const std::string& t : texts) {
    consoletest::StartDoor(Caller::Ansi);
    FillSessionRecord();
    WritableRaConfig().SetStr(bixo::door::core::raconfig::MsgBaseDir, bbs.dir + "msgbase");
    bixo::platform::GotoXY(3, 5);
    Write(t);
    const std::string whole = Sent();
    const std::string screen = bixo::platform::ScreenText();
    for (size_t cut = 1; cut < t.size(); ++cut) {
      consoletest::StartDoor(Caller::Ansi);
      FillSessionRecord();
      WritableRaConfig().SetStr(bixo::door::core::raconfig::MsgBaseDir, bbs.dir + "msgbase");
      bixo::platform::GotoXY(3, 5);
      Write(t.substr(0, cut));
      Write(t.substr(cut));
      EXPECT_EQ(Visible(Sent()), Visible(whole)) << Visible(t) << " cut at " << cut;
      EXPECT_EQ(bixo::platform::ScreenText(), screen) << Visible(t) << " cut at " << cut;
    }
  }
}

// A centred line counts what its codes yield: a field width is as wide as its dots.
TEST_F(TextCodesTest, CentringCountsTheExpansions) {
  bixo::platform::GotoXY(1, 5);
  Write("`C:`A3:\x06" "A!\r\n");          // "Jan Jansen!": 11 characters from column 36
  EXPECT_EQ(consoletest::LocalRow(5).substr(35, 11), "Jan Jansen!");
  bixo::platform::GotoXY(1, 7);
  Write("`C:\x06....................A|\r\n");   // a field of 20 and a bar: from column 31
  EXPECT_EQ(consoletest::LocalRow(7).substr(30, 21), "Jan Jansen          |");
}

}  // namespace

namespace {

// Random texts of code characters give the same bytes on the line and the same local screen
// whether written whole or cut into three writes anywhere: all collecting state survives
// between writes. (No "C", so no unit is centred; no waits, so nothing blocks.)
TEST_F(TextCodesTest, RandomCodeTextsDoNotDependOnWhereWritesEnd) {
  const std::string alphabet = "```::AaXGDSEFBHLPUY+-,,15$..\x06\x06\x0B\x0B[]!|x z0\x1a";
  for (bool foreign : {false, true}) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
      std::mt19937 rng(seed);
      std::string text;
      for (int i = 0; i < 48; ++i) text += alphabet[rng() % alphabet.size()];
      const size_t a = rng() % text.size(), b = a + rng() % (text.size() - a);
      auto run = [&](const std::vector<std::string>& pieces) {
        consoletest::StartDoor(Caller::Ansi);
        FillSessionRecord();
        bixo::door::console::output.ForeignText = foreign;
        bixo::platform::GotoXY(3, 5);
        for (const std::string& p : pieces) Write(p);
        Write("\x1a");   // ends a ^F or ^K still pending the same way in both runs
        return std::make_pair(Sent(), bixo::platform::ScreenText());
      };
      const auto whole = run({text});
      const auto cut = run({text.substr(0, a), text.substr(a, b - a), text.substr(b)});
      ASSERT_EQ(Visible(cut.first), Visible(whole.first))
          << "seed " << seed << " foreign " << foreign << ": " << Visible(text);
      ASSERT_EQ(cut.second, whole.second) << "seed " << seed << ": " << Visible(text);
    }
  }
}

}  // namespace
