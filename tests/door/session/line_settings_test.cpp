// The line's settings with a word the line does not know: named in one log line each, with
// what the door does instead; a known word, in any case, and no value say nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "door/session/line_settings.h"
#include "tests/door/session/door_fixture.h"

namespace sessiontest {
namespace {

struct SettingCase {
  const char* name;
  std::string (*check)(std::string_view);
  const char* value;
  const char* logged;  // "" for none
};
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class LineSettingWords : public ::testing::TestWithParam<SettingCase> {};

TEST_P(LineSettingWords, UnknownValueNamed) {
  EXPECT_EQ(GetParam().check(GetParam().value), GetParam().logged);
}

using bixo::door::session::CharsetProblem;
using bixo::door::session::TelnetOfferProblem;

INSTANTIATE_TEST_SUITE_P(
    Rows, LineSettingWords,
    ::testing::Values(
        SettingCase{"CharsetUnset", CharsetProblem, "", ""},
        SettingCase{"CharsetUtf8", CharsetProblem, "utf8", ""},
        SettingCase{"CharsetUtfDash8Upper", CharsetProblem, "UTF-8", ""},
        SettingCase{"CharsetCp437", CharsetProblem, "CP437", ""},
        SettingCase{"CharsetLatin1", CharsetProblem, "latin1",
                    "BIXO_CHARSET=latin1 is not utf8 or cp437: the door sends code page 437"},
        // The line compares the value as it is: a blank makes it another word.
        SettingCase{"CharsetBlankAfter", CharsetProblem, "utf8 ",
                    "BIXO_CHARSET=utf8  is not utf8 or cp437: the door sends code page 437"},
        SettingCase{"CharsetControlsAndLength", CharsetProblem, "\x1b[2Jutf8utf8utf8utf8utf8",
                    "BIXO_CHARSET=?[2Jutf8utf8utf8utf8 is not utf8 or cp437: the door sends code "
                    "page 437"},
        SettingCase{"OfferUnset", TelnetOfferProblem, "", ""},
        SettingCase{"OfferNo", TelnetOfferProblem, "No", ""},
        SettingCase{"OfferOff", TelnetOfferProblem, "OFF", ""},
        SettingCase{"OfferZero", TelnetOfferProblem, "0", ""},
        SettingCase{"OfferYes", TelnetOfferProblem, "yes", ""},
        SettingCase{"OfferOn", TelnetOfferProblem, "on", ""},
        SettingCase{"OfferOne", TelnetOfferProblem, "1", ""},
        SettingCase{"OfferFalse", TelnetOfferProblem, "false",
                    "BIXO_TELNET_OFFER=false is not no or yes: the door makes its telnet offer"},
        SettingCase{"OfferNone", TelnetOfferProblem, "none",
                    "BIXO_TELNET_OFFER=none is not no or yes: the door makes its telnet offer"}),
    [](const auto& info) { return std::string(info.param.name); });

class LineSettingsAtStart : public DoorFixture {
 protected:
  void TearDown() override {
    unsetenv("BIXO_CHARSET");
    unsetenv("BIXO_TELNET_OFFER");
    DoorFixture::TearDown();
  }
};

// DoorStart names both in the BBS's log, and a session with known words logs neither.
TEST_F(LineSettingsAtStart, DoorStartLogsEachUnknownWord) {
  setenv("BIXO_CHARSET", "utf9", 1);
  setenv("BIXO_TELNET_OFFER", "nope", 1);
  Boot();
  ASSERT_EQ(Start(), -1);
  const std::string log = bbs.ReadText("RA.LOG");
  EXPECT_NE(log.find(" BIXO_CHARSET=utf9 is not utf8 or cp437: the door sends code page 437\r\n"),
            std::string::npos) << log;
  EXPECT_NE(log.find(" BIXO_TELNET_OFFER=nope is not no or yes: the door makes its telnet offer\r\n"),
            std::string::npos) << log;

  testenv::ResetDoor();
  setenv("BIXO_CHARSET", "UTF8", 1);
  setenv("BIXO_TELNET_OFFER", "off", 1);
  testenv::BbsTree other;
  other.Write();
  bixo::door::session::InitDoorLibrary();
  other.Enter();
  ASSERT_EQ(Start(), -1);
  const std::string quiet = other.ReadText("RA.LOG");
  EXPECT_EQ(quiet.find("BIXO_"), std::string::npos) << quiet;
}

}  // namespace
}  // namespace sessiontest
