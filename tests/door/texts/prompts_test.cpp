// The prompt table: .RAL files built by the test, the language fall-backs, the built-in texts,
// DateText and FlagText.
#include "door/texts/prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "platform/screen.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/test_env.h"
#include "tools/lib/bbs_files.h"

namespace {

using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::LanguageRecord;
using bixo::door::core::WritableLanguageRecord;
using bixo::door::core::Lib;
using bixo::door::texts::GetPrompt;
using bixo::door::texts::prompts;

class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetDoor(); }
  void TearDown() override { testenv::ResetDoor(); }
  // The tree written and entered, CONFIG.RA in memory, the caller's language as given.
  void Prepare(uint8_t language = 1) {
    bbs.Write();
    bbs.Enter();
    Lib.RaSystemDir = bbs.dir;
    bixo::door::core::WritableRaConfig() = tools::MakeConfig(bbs.layout);
    WritableExitInfo() = tools::MakeExitInfo(bbs.layout);
    WritableExitInfo().SetLanguageNumber(language);
  }
  testenv::BbsTree bbs;
};

void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}

// A .RAL file laid out by hand: 66 prompts, the texts from byte 700 on (garbage before), so
// every stored position differs from the real one by its div-256 correction.
std::vector<uint8_t> HandBuiltRal() {
  const uint16_t n = 66;
  std::vector<std::pair<uint8_t, std::string>> texts(n);
  for (int k = 1; k <= n; ++k) texts[k - 1] = {0, "P" + std::to_string(k)};
  texts[0] = {14, "Hello"};
  texts[1] = {3, "Hi there\xFF"};
  texts[2] = {3, "NoSpace\xFF"};
  texts[3] = {0, "\0\xFF\0"};
  texts[3].second.assign("\0\xFF\0", 3);
  texts[4] = {5, std::string("x\xFFy z\0", 6)};
  texts[5] = {0, std::string(300, 'L')};
  texts[64] = {7, ""};
  texts[65] = {0, std::string("Last one\0\0", 10)};
  std::vector<uint8_t> f(700, 'Z');
  Put16(f, 0, n);
  for (int k = 1; k <= n; ++k) {
    uint32_t real = uint32_t(f.size());
    uint16_t stored = uint16_t(real + real / 255);
    EXPECT_EQ(stored - stored / 256, real);
    Put16(f, 2 * k, stored);
    f.push_back(texts[k - 1].first);
    f.insert(f.end(), texts[k - 1].second.begin(), texts[k - 1].second.end());
  }
  return f;
}

// Index arithmetic, colour codes and the FFh rule, trailing 00h/FFh, built-in texts for empty
// prompts and numbers outside the file, the length taken modulo 256, the last prompt to EOF.
TEST_F(PromptsTest, ReadsHandBuiltRal) {
  Prepare();
  bbs.Put("ENGLISH.RAL", HandBuiltRal());
  bixo::door::texts::LoadPrompts();
  ASSERT_EQ(prompts.PromptCount, 66);
  EXPECT_EQ(GetPrompt(1), "`A14:Hello");
  EXPECT_EQ(GetPrompt(2), "Hi `A3:there");
  EXPECT_EQ(GetPrompt(3), "`A3:NoSpace");
  EXPECT_EQ(GetPrompt(4), "");  // only 00h/FFh and no built-in text for 4
  EXPECT_EQ(GetPrompt(5), "x\xFFy `A5:z");
  EXPECT_EQ(GetPrompt(6), std::string(300 % 256, 'L'));
  EXPECT_EQ(GetPrompt(7), "P7");
  EXPECT_EQ(GetPrompt(64), "P64");
  EXPECT_EQ(GetPrompt(65), "WARNING -- Time remaining:");
  EXPECT_EQ(GetPrompt(66), "Last one");
  EXPECT_EQ(GetPrompt(0), "");
  EXPECT_EQ(GetPrompt(67), "You are about to be disconnected for inactivity!");
  EXPECT_EQ(GetPrompt(2000), "");
  prompts.PromptColours = false;
  EXPECT_EQ(GetPrompt(1), "Hello");
  bixo::door::texts::ClosePrompts();
  EXPECT_EQ(prompts.PromptCount, 0);
  EXPECT_EQ(GetPrompt(1), "Y Yes");
}

// Loading again (another language chosen) closes the file of the last load: no descriptor is
// left behind however often the prompts are loaded.
TEST_F(PromptsTest, LoadingAgainKeepsOneFileOpen) {
  Prepare();
  bbs.Put("ENGLISH.RAL", HandBuiltRal());
  auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
  };
  bixo::door::texts::LoadPrompts();
  const auto once = openFiles();
  for (int i = 0; i < 5; ++i) bixo::door::texts::LoadPrompts();
  EXPECT_EQ(openFiles(), once);
  EXPECT_EQ(GetPrompt(66), "Last one");
  bixo::door::texts::ClosePrompts();
}

// A .RAL cut short after its index: prompts whose bytes are missing come out empty.
TEST_F(PromptsTest, TruncatedRalGivesEmptyTexts) {
  Prepare();
  auto ral = HandBuiltRal();
  ral.resize(710);
  bbs.Put("ENGLISH.RAL", ral);
  bixo::door::texts::LoadPrompts();
  EXPECT_EQ(GetPrompt(1), "`A14:Hello");
  EXPECT_EQ(GetPrompt(20), "");
}

// The demo's own English .RAL holds every built-in text under its number.
TEST_F(PromptsTest, EnglishRalOfOurOwn) {
  Prepare();
  bixo::door::texts::LoadPrompts();
  ASSERT_GT(prompts.PromptCount, 600);
  EXPECT_EQ(GetPrompt(169), bixo::door::texts::DefaultPrompt(169));
  EXPECT_EQ(GetPrompt(395), "Dec");
  EXPECT_EQ(GetPrompt(65), "`A14:WARNING -- Time remaining:");
  EXPECT_FALSE(GetPrompt(72).empty());
}

// A language number beyond LANGUAGE.RA: the first warning, then language 1.
TEST_F(PromptsTest, UnknownLanguageFallsBackToLanguageOne) {
  bbs.layout.languages = {{"English", bbs.dir + "ENGLISH.RAL", ""},
                        {"Two", bbs.dir + "ENGLISH.RAL", ""},
                        {"Three", bbs.dir + "ENGLISH.RAL", ""}};
  Prepare(5);
  bixo::door::texts::LoadPrompts();
  std::string screen = bixo::platform::ScreenText();
  EXPECT_NE(screen.find("Unable to use requested .RAL file. Trying language 1."), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Unable to use language 1."), std::string::npos);
  EXPECT_EQ(WritableLanguageRecord().Name(), "English");
  EXPECT_GT(prompts.PromptCount, 0);
}

// Nothing to be found: both messages and the warning, the warning in the log, "Default" as the
// language name, language 0, and the built-in texts.
TEST_F(PromptsTest, NoLanguageFileAtAll) {
  bbs.layout.writeLanguage = false;
  bbs.layout.writeRal = false;
  Prepare(1);
  bixo::door::texts::LoadPrompts();
  std::string screen = bixo::platform::ScreenText();
  const char* lines[] = {"Unable to use requested .RAL file. Trying language 1.",
                         "Unable to use language 1. Trying ENGLISH.RAL",
                         "WARNING: Unable to open any .RAL file. Some text may be suppressed!"};
  size_t at = 0;
  for (const char* l : lines) {
    size_t found = screen.find(l, at);
    ASSERT_NE(found, std::string::npos) << l << "\n" << screen;
    at = found;
  }
  // Logged after the two one-second pauses.
  EXPECT_EQ(bbs.ReadText("RA.LOG"),
            "> 22-Dec 12:00:02 RA01 WARNING: Unable to open any .RAL file. Some text may be "
            "suppressed!\r\n");
  EXPECT_EQ(WritableLanguageRecord().Name(), "Default");
  EXPECT_EQ(WritableExitInfo().LanguageNumber(), 0);
  EXPECT_EQ(prompts.PromptCount, 0);
  EXPECT_EQ(GetPrompt(65), "WARNING -- Time remaining:");
}

// The fall-back name is found in the program's directory, then in the system directory.
TEST_F(PromptsTest, FallbackRalInProgramOrSystemDirectory) {
  bbs.layout.writeLanguage = false;
  bbs.layout.writeRal = false;
  Prepare(1);
  auto ral = tools::MakeRal({{0, "from the program's directory"}});
  bbs.Put("prog/english.ral", ral);
  bixo::door::texts::LoadPrompts();
  EXPECT_EQ(WritableLanguageRecord().RalFile(), Lib.ProgramDir + "ENGLISH.RAL");
  EXPECT_EQ(GetPrompt(1), "from the program's directory");
  EXPECT_FALSE(bbs.Exists("RA.LOG"));

  testenv::ResetDoor();
  Prepare(1);
  bbs.Remove("prog/english.ral");
  bbs.Remove("LANGUAGE.RA");
  bbs.Put("ENGLISH.RAL", tools::MakeRal({{0, "from the system directory"}}));
  bbs.Enter("node1");
  Lib.RaSystemDir = bbs.dir;
  bixo::door::texts::LoadPrompts();
  EXPECT_EQ(WritableLanguageRecord().RalFile(), bbs.dir + "ENGLISH.RAL");
  EXPECT_EQ(GetPrompt(1), "from the system directory");
}

// SelectLanguage: the record exists and its .RAL opens, or off.
TEST_F(PromptsTest, SelectLanguage) {
  bbs.layout.languages = {{"English", bbs.dir + "ENGLISH.RAL", ""},
                        {"Nederlands", bbs.dir + "DUTCH.RAL", ""},
                        {"Deutsch", bbs.dir + "english.ral", ""}};
  bbs.Write();
  bbs.Enter();
  EXPECT_TRUE(bixo::door::texts::SelectLanguage(1));
  EXPECT_EQ(bixo::door::core::WritableLanguageRecord().Name(), "English");
  EXPECT_FALSE(bixo::door::texts::SelectLanguage(2)) << "its .RAL is missing";
  EXPECT_TRUE(bixo::door::texts::SelectLanguage(3)) << "names match without regard to case";
  EXPECT_FALSE(bixo::door::texts::SelectLanguage(4));
  EXPECT_FALSE(bixo::door::texts::SelectLanguage(0));
}

// The built-in texts, where blanks and spelling matter.
TEST(DefaultPrompts, ExactTexts) {
  using bixo::door::texts::DefaultPrompt;
  EXPECT_EQ(DefaultPrompt(117), "ON ");
  EXPECT_EQ(DefaultPrompt(169),
            "Name" + std::string(25, ' ') + "Line" + std::string(3, ' ') + "BaudRate" +
                std::string(3, ' ') + "Status" + std::string(5, ' ') + "Location");
  EXPECT_EQ(DefaultPrompt(274), "Delete ending   at line #");
  EXPECT_EQ(DefaultPrompt(283), "Begin your message now. Words are wrapped automaticaly.");
  EXPECT_EQ(DefaultPrompt(307), "To      :");
  EXPECT_EQ(DefaultPrompt(322), "From    :");
  EXPECT_EQ(DefaultPrompt(98), "Choose a user (enter the line number): ");
  EXPECT_EQ(DefaultPrompt(72), "");
  EXPECT_EQ(DefaultPrompt(473), "");
  int count = 0;
  for (int k = 0; k < 65536; ++k) count += !DefaultPrompt(uint16_t(k)).empty();
  EXPECT_EQ(count, 87);
}

struct DateCase {
  const char* date;
  uint8_t style;
  uint8_t callerStyle;
  const char* text;
};

void PrintTo(const DateCase& c, std::ostream* os) {
  *os << '"' << c.date << "\" style " << int(c.style) << " caller " << int(c.callerStyle);
}

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, Styles) {
  testenv::ResetDoor();
  WritableExitInfo().SetU8(bixo::door::core::exitinfo::DateFormat, GetParam().callerStyle);
  EXPECT_EQ(bixo::door::texts::DateText(GetParam().date, GetParam().style), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DateTextTest,
    ::testing::Values(DateCase{"12-25-95", 4, 0, "25-Dec-95"}, DateCase{"12-25-95", 1, 0, "25-12-95 "},
                      DateCase{"12-25-95", 2, 0, "12-25-95 "}, DateCase{"12-25-95", 3, 0, "95-12-25 "},
                      DateCase{"12-25-95", 0, 1, "25-12-95 "}, DateCase{"12-25-95", 0, 9, "25-Dec-95"},
                      DateCase{"01-05-26", 7, 0, "05-Jan-26"}, DateCase{"13-01-95", 1, 0, "Invalid  "},
                      DateCase{"00-01-95", 1, 0, "Invalid  "}, DateCase{"12-32-95", 1, 0, "Invalid  "},
                      DateCase{"xx-01-95", 1, 0, "Invalid  "}, DateCase{" 1-05-26", 1, 0, "05- 1-26 "},
                      DateCase{"12-25", 1, 0, "25-12-   "}, DateCase{"", 4, 0, "Invalid  "},
                      DateCase{"12-25--1", 1, 0, "Invalid  "}),
    [](const auto& info) {
      const DateCase& c = info.param;
      std::string date = c.date;
      for (char& ch : date) ch = ch == '-' ? '_' : ch;
      return testenv::CaseName(date) + "_style" + std::to_string(c.style) + "_caller" + std::to_string(c.callerStyle);
    });

TEST(FlagText, BitsFromBitZero) {
  EXPECT_EQ(bixo::door::texts::FlagText(5), "X-X-----");
  EXPECT_EQ(bixo::door::texts::FlagText(0), "--------");
  EXPECT_EQ(bixo::door::texts::FlagText(0x80), "-------X");
}

}  // namespace
