// The colour codes a .RAL prompt can carry (its own colour byte, a backtick code, ^K[ with two
// hexadecimal digits) under one rule: a value made of a prompt (a field, a date, the status
// line, the log) shows only its characters, widths counting what shows; a prompt written as a
// text of its own (the prompt code, the More prompt) takes its colour; and the More prompt is
// answered with the keys the caller sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/door/session/door_log.h>
#include <bixo/door/sysop/status_line.h>
#include <bixo/door/texts/date_text.h>
#include <bixo/door/texts/file_display.h>
#include "door/texts/prompts.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/door/console/console_fixture.h"
#include "tests/support/bbs_tree.h"
#include "tools/lib/bbs_files.h"
#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"
#include "door/session/door_log_internal.h"
#include "door/console/screen_control_internal.h"

namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
using consoletest::Sent;
using consoletest::Visible;

// A colour form: the .RAL's colour byte and what stands in front of the text; each gives
// light red (0Ch).
struct ColourForm {
  const char* name;
  uint8_t colourByte;
  std::string prefix;
};
void PrintTo(const ColourForm& f, std::ostream* os) { *os << f.name; }

constexpr const char* kMore = "YN= More? [Yes/no/=]";

// Whether s holds anything of a colour code: a backtick, a ^K, or the digits of ^K[0C.
::testing::AssertionResult NoCode(const std::string& s) {
  if (s.find_first_of("`\x0B") != std::string::npos || s.find("[0C") != std::string::npos)
    return ::testing::AssertionFailure() << Visible(s);
  return ::testing::AssertionSuccess();
}

// A started door whose .RAL carries the form on ON and OFF, the month names, the date styles
// and the More prompt; the caller reads dates as DD-Mmm-YY, 10 rows a screen.
class PromptColours : public ::testing::TestWithParam<ColourForm> {
 protected:
  void SetUp() override {
    consoletest::StartDoor(consoletest::Caller::Ansi);
    bbs.Write();
    bbs.Enter();
    Lib.RaSystemDir = bbs.dir;
    Lib.DoorStarted = true;
    Lib.LocalMode = true;
    std::vector<tools::RalPrompt> ral(653);
    auto coloured = [&](uint16_t n, const std::string& text) {
      ral[n - 1] = {GetParam().colourByte, GetParam().prefix + text};
    };
    for (uint16_t n : {117, 118}) coloured(n, bixo::door::texts::DefaultPrompt(n));
    for (uint16_t n = 384; n <= 395; ++n) coloured(n, bixo::door::texts::DefaultPrompt(n));
    for (uint16_t n = 477; n <= 480; ++n) coloured(n, bixo::door::texts::DefaultPrompt(n));
    coloured(68, kMore);
    bbs.Put("ENGLISH.RAL", tools::MakeRal(ral));
    WritableExitInfo().SetLanguageNumber(1);
    bixo::door::texts::LoadPrompts();
    WritableExitInfo().SetU8(bixo::door::core::exitinfo::DateFormat, 4);
    WritableExitInfo().SetU16(bixo::door::core::exitinfo::ScreenLength, 10);
    WritableExitInfo().SetStr(bixo::door::core::exitinfo::LastCallDate, "12-20-26");
    WritableExitInfo().SetStr(bixo::door::core::exitinfo::FirstCallDate, "01-02-95");
    WritableExitInfo().SetStr(bixo::door::core::exitinfo::BirthDate, "03-04-70");
    bixo::platform::screen.TextAttr = 7;
    bixo::door::console::screenControl.RemoteAttr = 7;
    Sent().clear();
  }
  void TearDown() override {
    bixo::door::session::SetOwnLogFile("");
    consoletest::StopDoor();
  }
  std::string Out(const std::string& text) {
    Sent().clear();
    bixo::door::console::Write(text);
    return Sent();
  }
  testenv::BbsTree bbs;
};

// The fake clock stands at 22 December 2026; X is ON (ANSI), Y OFF.
TEST_P(PromptColours, FieldsShowTheTextAndCountItsWidth) {
  WritableExitInfo().SetU8(bixo::door::core::exitinfo::UserAttributes1, 0x08);
  ASSERT_NE(bixo::door::texts::GetPrompt(117), bixo::door::texts::DefaultPrompt(117))
      << "the .RAL carries no colour";
  EXPECT_EQ(Visible(Out("\x06X|\x06....Y|\x0BJ|\x0B.....J|\x06<|")),
            Visible("ON |OFF |22-Dec-26|22-De|DD-Mmm-YY|"));
}

TEST_P(PromptColours, DatesAreNineCharacters) {
  EXPECT_EQ(bixo::door::texts::DateText("12-24-95", 4), "24-Dec-95");
  EXPECT_EQ(bixo::door::texts::DateText("12-24-95", 0), "24-Dec-95");
}

TEST_P(PromptColours, StatusLinePageTwoShowsTheDates) {
  WritableExitInfo().SetStatusLinePage(2);
  bixo::door::sysop::DrawStatusLine(12);
  const std::string rows = consoletest::LocalRow(24) + consoletest::LocalRow(25);
  EXPECT_NE(rows.find("on 20-Dec-26"), std::string::npos) << rows;
  EXPECT_NE(rows.find("First Call : 02-Jan-95"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Birthdate : 04-Mar-70"), std::string::npos) << rows;
  EXPECT_TRUE(NoCode(rows));
}

TEST_P(PromptColours, TheLogLineHasTheMonth) {
  bixo::door::session::SetOwnLogFile(bbs.dir + "own.log");
  bixo::door::session::WriteLog("hello");
  const std::string log = bbs.ReadText("own.log");
  EXPECT_EQ(log.rfind("> 22-Dec 12:00:00 ", 0), 0u) << Visible(log);
  EXPECT_TRUE(NoCode(log));
}

// A prompt written through the prompt code is light red and shows only its text.
TEST_P(PromptColours, APromptWrittenAsATextTakesItsColour) {
  EXPECT_EQ(Visible(Out("\x0B]117")), Visible("\x1b[1;31m" + bixo::door::texts::DefaultPrompt(117)));
  EXPECT_EQ(bixo::platform::screen.TextAttr, 0x0C);
}

// N, one of the keys the caller sees, stops the list at the first prompt; the prompt is shown
// in its colour, without its keys.
TEST_P(PromptColours, TheMorePromptIsAnsweredWithTheKeysShown) {
  std::string lines;
  for (int i = 10; i < 40; ++i) lines += "line" + std::to_string(i) + "\r\n";
  bbs.Put("LIST.ASC", lines);
  bixo::platform::ScriptKeys("N");
  EXPECT_EQ(bixo::door::texts::DoorShowFile("LIST", "", true), 2);
  const std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[1;31mMore? [Yes/no/=]"), std::string::npos) << Visible(sent);
  EXPECT_NE(sent.find("line18"), std::string::npos) << Visible(sent);
  EXPECT_EQ(sent.find("line19"), std::string::npos) << Visible(sent);
  EXPECT_EQ(sent.find("YN="), std::string::npos) << Visible(sent);
  EXPECT_TRUE(NoCode(sent));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PromptColours,
    ::testing::Values(ColourForm{"OwnColourByte", 12, ""}, ColourForm{"Backtick", 0, "`A12:"},
                      ColourForm{"ControlK", 0, "\x0B[0C"}, ColourForm{"ControlKLowerCase", 0, "\x0B[0c"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
