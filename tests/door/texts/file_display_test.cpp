// Text file display: the variant a caller of each graphics kind gets from the four directories,
// paging at a screen length of 10 with each answer, stop keys, nested displays, and files that
// must not hold the door up (huge, all NUL, a directory, a FIFO, the line gone).
#include <bixo/door/texts/file_display.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/texts/prompts.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/door/console/console_fixture.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/remote_caller.h"
#include "tests/support/vterm_terminal.h"
#include "tools/lib/bbs_files.h"
#include "door/texts/file_display_internal.h"
#include "door/console/output_channel_internal.h"
#include "door/console/screen_control_internal.h"

namespace {

namespace fs = std::filesystem;
using consoletest::Caller;
using consoletest::Sent;
using consoletest::Visible;
using bixo::door::core::ExitInfo;
using bixo::door::core::WritableExitInfo;
using bixo::door::core::Lib;
using bixo::door::texts::DoorShowFile;
using bixo::door::texts::fileDisplay;

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

class FileDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(Caller::Ansi); }
  void TearDown() override { consoletest::StopDoor(); }
  // A started door for a caller of that kind; the language's, the program's, the current and
  // the BBS's text directories are lang/, prog/, the tree itself and text/.
  void Start(Caller caller, bool rip = false) {
    consoletest::StartDoor(caller);
    if (!entered_) {
      bbs.Write();
      entered_ = true;
    }
    bbs.Enter();
    Lib.DoorStarted = true;
    Lib.LocalMode = true;
    Lib.AnsiMode = caller == Caller::Ansi;
    Lib.AvatarMode = caller == Caller::Avatar;
    for (const char* d : {"lang", "prog", "text"}) fs::create_directories(bbs.dir + d);
    Lib.ProgramDir = bbs.dir + "prog/";
    bixo::door::core::WritableLanguageRecord().SetStr(bixo::door::core::language::TextFileDir, bbs.dir + "lang");
    bixo::door::core::WritableRaConfig().SetStr(bixo::door::core::raconfig::TextFileDir, bbs.dir + "text");
    WritableExitInfo().SetFlag(bixo::door::core::exitinfo::RipMode, rip);
    WritableExitInfo().SetU16(bixo::door::core::exitinfo::ScreenLength, 10);
    WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserName, "Jan Jansen");
    Sent().clear();
  }
  testenv::BbsTree bbs;
  bool entered_ = false;
};

struct VariantCase {
  const char* name;
  Caller caller;
  bool rip;
  std::vector<std::string> files;   // each file holds its own path as text
  std::string ask;                  // the name asked for ("@" first: from the tree's root)
  std::string shown;                // "" when nothing is found
  bool ansiToo = false;             // an AVATAR caller whose terminal takes ANSI as well
};

class Variants : public FileDisplayTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(Variants, PickTheFileForTheCaller) {
  const VariantCase& c = GetParam();
  Start(c.caller, c.rip);
  if (c.ansiToo) Lib.AnsiMode = true;
  for (const std::string& f : c.files) {
    fs::create_directories(fs::path(bbs.dir + f).parent_path());
    bbs.Put(f, "<" + f + ">");
  }
  const std::string ask = c.ask.rfind('@', 0) == 0 ? bbs.dir + c.ask.substr(1) : c.ask;
  const uint8_t result = DoorShowFile(ask, "", false);
  EXPECT_EQ(Sent(), c.shown.empty() ? "" : "<" + c.shown + ">");
  EXPECT_EQ(result, c.shown.empty() ? bixo::door::texts::kShowNoFile : bixo::door::texts::kShowDone);
  EXPECT_FALSE(fileDisplay.FileDisplayActive);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Variants,
    ::testing::Values(
        VariantCase{"AnsiBeforeAscBeforeNextDir", Caller::Ansi, false,
                    {"lang/NEWS.ANS", "lang/NEWS.ASC", "prog/NEWS.ANS"}, "NEWS", "lang/NEWS.ANS"},
        VariantCase{"FirstDirectoryWinsOverABetterVariant", Caller::Ansi, false,
                    {"lang/NEWS.ASC", "prog/NEWS.ANS"}, "NEWS", "lang/NEWS.ASC"},
        VariantCase{"PlainCallerGetsAsc", Caller::Plain, false,
                    {"lang/NEWS.ANS", "prog/NEWS.ASC"}, "NEWS", "prog/NEWS.ASC"},
        VariantCase{"AvatarCallerGetsAvt", Caller::Avatar, false,
                    {"lang/NEWS.ANS", "lang/NEWS.AVT"}, "NEWS", "lang/NEWS.AVT"},
        VariantCase{"AvatarCallerSkipsAns", Caller::Avatar, false,
                    {"lang/NEWS.ANS", "prog/NEWS.ASC"}, "NEWS", "prog/NEWS.ASC"},
        VariantCase{"AvatarAndAnsiCallerGetsAvtBeforeAns", Caller::Avatar, false,
                    {"lang/NEWS.ANS", "lang/NEWS.AVT"}, "NEWS", "lang/NEWS.AVT", true},
        VariantCase{"AvatarAndAnsiCallerGetsAnsBeforeAsc", Caller::Avatar, false,
                    {"lang/NEWS.ASC", "lang/NEWS.ANS"}, "NEWS", "lang/NEWS.ANS", true},
        VariantCase{"RipCallerGetsRip", Caller::Ansi, true,
                    {"lang/NEWS.ANS", "lang/NEWS.RIP"}, "NEWS", "lang/NEWS.RIP"},
        VariantCase{"RipWithoutAnsiKeepsRip", Caller::Plain, true,
                    {"lang/NEWS.RIP", "lang/NEWS.ASC"}, "NEWS", "lang/NEWS.RIP"},
        VariantCase{"CurrentDirectory", Caller::Ansi, false, {"NEWS.ASC"}, "NEWS", "NEWS.ASC"},
        VariantCase{"BbsTextDirectory", Caller::Ansi, false,
                    {"text/NEWS.ANS", "text/NEWS.ASC"}, "NEWS", "text/NEWS.ANS"},
        VariantCase{"BareNameLast", Caller::Ansi, false, {"NEWS", "text/NEWS.ASC"}, "NEWS",
                    "text/NEWS.ASC"},
        VariantCase{"BareNameAlone", Caller::Ansi, false, {"NEWS"}, "NEWS", "NEWS"},
        VariantCase{"NameWithDotIsExact", Caller::Ansi, false,
                    {"WELCOME.TXT", "lang/WELCOME.TXT.ANS"}, "WELCOME.TXT", "WELCOME.TXT"},
        VariantCase{"NameWithDotOnlyThere", Caller::Ansi, false, {"lang/WELCOME.TXT"},
                    "WELCOME.TXT", ""},
        VariantCase{"NothingFound", Caller::Ansi, false, {"lang/OTHER.ANS"}, "NEWS", ""},
        // A path with directories: the caller's variant beside it, and nowhere else.
        VariantCase{"PathGetsTheVariantBesideIt", Caller::Ansi, false,
                    {"lang/NEWS.ANS", "share/NEWS.ASC", "share/NEWS.ANS"}, "@share/NEWS",
                    "share/NEWS.ANS"},
        VariantCase{"PathPlainCallerGetsAsc", Caller::Plain, false,
                    {"share/NEWS.ANS", "share/NEWS.ASC"}, "@share/NEWS", "share/NEWS.ASC"},
        VariantCase{"PathAvatarCallerGetsAvt", Caller::Avatar, false,
                    {"share/NEWS.ASC", "share/NEWS.AVT"}, "share/NEWS", "share/NEWS.AVT"},
        VariantCase{"PathBareFileLast", Caller::Ansi, false, {"share/NEWS"}, "@share/NEWS",
                    "share/NEWS"},
        VariantCase{"PathNeverLooksElsewhere", Caller::Ansi, false,
                    {"lang/NEWS.ANS", "NEWS.ANS"}, "@share/NEWS", ""},
        VariantCase{"DotInADirectoryOnly", Caller::Ansi, false, {"my.door/NEWS.ANS"},
                    "@my.door/NEWS", "my.door/NEWS.ANS"},
        VariantCase{"DosPath", Caller::Ansi, false, {"share/NEWS.ANS"}, "share\\news",
                    "share/NEWS.ANS"},
        VariantCase{"PathWithExtensionIsExact", Caller::Ansi, false,
                    {"share/NEWS.TXT", "share/NEWS.TXT.ANS"}, "@share/NEWS.TXT", "share/NEWS.TXT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory or a FIFO where a variant would be is passed over at once, never read or waited on.
TEST_F(FileDisplayTest, DirectoriesAndFifosAreNoDisplayFiles) {
  fs::create_directories(bbs.dir + "lang/NEWS.ANS");
  ASSERT_EQ(mkfifo((bbs.dir + "lang/NEWS.ASC").c_str(), 0600), 0);
  bbs.Put("prog/NEWS.ANS", "prog");
  EXPECT_EQ(DoorShowFile("NEWS", "", false), bixo::door::texts::kShowDone);
  EXPECT_EQ(Sent(), "prog");
  EXPECT_EQ(DoorShowFile(bbs.dir + "lang/NEWS.ASC", "", false), bixo::door::texts::kShowNoFile);
  EXPECT_EQ(DoorShowFile(bbs.dir + "lang/NEWS.ANS", "", false), bixo::door::texts::kShowNoFile);
}

std::string NumberedLines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return s;
}

struct PagingCase {
  const char* name;
  std::string keys;
  int lastLine;       // the last line shown
  int prompts;
  uint8_t result;
};

class Paging : public FileDisplayTest, public ::testing::WithParamInterface<PagingCase> {};

// Screen length 10: a more prompt after every 9 rows of the 30-line file. The prompt as built
// in, with a colour from the .RAL in front of it, and with the colour after its first space
// (FFh in the text) pages, stops and runs on alike: the answer keys are what the caller sees.
TEST_P(Paging, AnswersAtTheMorePrompt) {
  const PagingCase& c = GetParam();
  const std::string more = "YN= Continue? [Yes/no/=]";
  const std::pair<const char*, tools::RalPrompt> forms[] = {
      {"built in", {0, ""}}, {"coloured", {11, more}}, {"coloured after the space", {13, more + "\xFF"}}};
  for (const auto& [form, prompt] : forms) {
    SCOPED_TRACE(form);
    std::vector<tools::RalPrompt> ral(68);
    ral[67] = prompt;
    bbs.Put("ENGLISH.RAL", tools::MakeRal(ral));
    Lib.RaSystemDir = bbs.dir;
    WritableExitInfo().SetLanguageNumber(1);
    bixo::door::texts::LoadPrompts();
    ASSERT_EQ(bixo::door::texts::GetPrompt(68).find('`') != std::string::npos, prompt.colour != 0);
    bbs.Put("LIST.ASC", NumberedLines(30));
    Sent().clear();
    bixo::platform::ScriptKeys(c.keys);
    EXPECT_EQ(DoorShowFile("LIST", "", true), c.result);
    const std::string sent = Sent();
    EXPECT_EQ(Count(sent, "Continue? [Yes/no/=]"), size_t(c.prompts)) << Visible(sent);
    EXPECT_EQ(sent.find('`'), std::string::npos) << Visible(sent);
    std::string erase;
    for (int i = 0; i < 20; ++i) erase += "\b \b";
    EXPECT_EQ(Count(sent, erase), size_t(c.prompts)) << Visible(sent);
    const std::string last = "line" + std::string(c.lastLine < 10 ? "0" : "") + std::to_string(c.lastLine);
    EXPECT_NE(sent.find(last), std::string::npos) << Visible(sent);
    const int next = c.lastLine + 1;
    EXPECT_EQ(sent.find("line" + std::string(next < 10 ? "0" : "") + std::to_string(next)),
              std::string::npos);
    EXPECT_FALSE(fileDisplay.FileDisplayActive);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Paging,
    ::testing::Values(PagingCase{"YesAndEnterGoOn", "Y\ry\r", 30, 3, 0},
                      PagingCase{"NoStopsWithTwo", "\rN", 18, 2, 2},
                      PagingCase{"LowerCaseNoStops", "n", 9, 1, 2},
                      PagingCase{"NonStopShowsTheRest", "=", 30, 1, 0},
                      PagingCase{"OtherKeysAreIgnored", std::string("xq\0\x48=", 5), 30, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The prompt is cyan, then the colour before it comes back, and the prompt is erased.
TEST_F(FileDisplayTest, MorePromptInCyanAndErased) {
  bbs.Put("LIST.ASC", NumberedLines(12));
  bixo::platform::ScriptKeys("Y");
  bixo::platform::screen.TextAttr = 14;
  bixo::door::console::screenControl.RemoteAttr = 14;
  DoorShowFile("LIST", "", true);
  std::string erase;
  for (int i = 0; i < 20; ++i) erase += "\b \b";
  EXPECT_NE(Sent().find("line09\r\n\x1b[0;36mContinue? [Yes/no/=]\x1b[1;33m" + erase + "line10"),
            std::string::npos)
      << Visible(Sent());
}

// Rows as a terminal of 80 columns counts them: 78 characters and CR LF are one row, 79 two.
TEST_F(FileDisplayTest, LongLinesCountAsTwoRows) {
  WritableExitInfo().SetU16(bixo::door::core::exitinfo::ScreenLength, 3);  // a prompt after 2 rows
  for (int len : {78, 79, 80}) {
    Sent().clear();
    bbs.Put("ROWS.ASC", std::string(size_t(len), 'x') + "\r\nnext\r\nlast\r\n");
    bixo::platform::ScriptKeys("=");
    DoorShowFile("ROWS", "", true);
    const size_t prompt = Sent().find("Continue?");
    ASSERT_NE(prompt, std::string::npos);
    if (len == 78)
      EXPECT_LT(Sent().find("next"), prompt) << len;
    else
      EXPECT_GT(Sent().find("next"), prompt) << len;
  }
}

// A screen length of 0 or 1 would let nothing through: the file is shown without paging.
TEST_F(FileDisplayTest, ShortScreenLengthMeansNoPaging) {
  bbs.Put("LIST.ASC", NumberedLines(30));
  for (uint16_t len : {0, 1}) {
    Sent().clear();
    WritableExitInfo().SetU16(bixo::door::core::exitinfo::ScreenLength, len);
    EXPECT_EQ(DoorShowFile("LIST", "", true), 0);
    EXPECT_EQ(Sent(), NumberedLines(30));
  }
}

// With stop keys "sS" an s ends the display with "s"; another key is dropped and the file goes on.
TEST_F(FileDisplayTest, StopKeyEndsTheDisplay) {
  bbs.Put("LIST.ASC", NumberedLines(90));
  bixo::platform::ScriptKeys("x");
  EXPECT_EQ(DoorShowFile("LIST", "sS", false), 0);
  EXPECT_EQ(Sent(), NumberedLines(90));
  Sent().clear();
  bixo::platform::ScriptKeys("s");
  EXPECT_EQ(DoorShowFile("LIST", "sS", false), 's');
  EXPECT_EQ(Sent().find("line90"), std::string::npos);
  EXPECT_TRUE(bixo::door::console::output.StopKeys.empty());
  EXPECT_FALSE(fileDisplay.FileDisplayActive);
}

// ^K! shows a file inside the running display; a file that shows itself stops at a fixed depth.
TEST_F(FileDisplayTest, NestedDisplays) {
  bbs.Put("OUTER.ANS", "before[\x0B!INNER|]after");
  bbs.Put("lang/INNER.ASC", "inside \x06" "A");
  EXPECT_EQ(DoorShowFile("OUTER", "sS", false), 0);
  EXPECT_EQ(Sent(), "before[inside Jan Jansen]after");
  EXPECT_FALSE(fileDisplay.FileDisplayActive);
  EXPECT_EQ(fileDisplay.depth, 0);

  Sent().clear();
  bbs.Put("SELF.ASC", "(\x0B!SELF|)");
  EXPECT_EQ(DoorShowFile("SELF", "", false), 0);
  EXPECT_EQ(Sent(), std::string(size_t(bixo::door::texts::kMaxDisplayDepth), '(') +
                        std::string(size_t(bixo::door::texts::kMaxDisplayDepth), ')'));

  // A file that shows itself twice would branch into 2^8 displays: the outermost one opens a
  // bounded number of files, and the next display starts its own count.
  for (int round = 0; round < 2; ++round) {
    Sent().clear();
    bbs.Put("TWICE.ASC", "(\x0B!TWICE|\x0B!TWICE|)");
    EXPECT_EQ(DoorShowFile("TWICE", "", false), 0);
    EXPECT_EQ(Count(Sent(), "("), size_t(bixo::door::texts::kMaxNestedDisplays) + 1);
    EXPECT_EQ(fileDisplay.depth, 0);
  }

  // Outside a display the code shows the file with its own stop keys.
  Sent().clear();
  bixo::door::console::Write("<\x0B!INNER|>");
  EXPECT_EQ(Sent(), "<inside Jan Jansen>");
  EXPECT_FALSE(fileDisplay.FileDisplayActive);
}

// A stop key ends a nested display too, and the outer one with it.
TEST_F(FileDisplayTest, StopKeyEndsNestedDisplays) {
  bbs.Put("OUTER.ASC", "a\x0B!BIG|b");
  bbs.Put("BIG.ASC", std::string(1 << 20, 'z'));
  bixo::platform::ScriptKeys(std::string(1, 'S'));
  // The key is taken while the first byte goes out; nothing of the big file follows.
  EXPECT_EQ(DoorShowFile("OUTER", "sS", false), 'S');
  EXPECT_LT(Sent().size(), 300u);
}

// A 100 MB file of NUL bytes: shown while nothing stops it, ended at once by a stop key.
TEST_F(FileDisplayTest, HugeFileOfNulsEndsAtAStopKey) {
  const std::string path = bbs.dir + "HUGE.ASC";
  bbs.Put("HUGE.ASC", "");
  ASSERT_EQ(truncate(path.c_str(), 100L << 20), 0);
  bixo::platform::ScriptKeys("s");
  EXPECT_EQ(DoorShowFile("HUGE", "sS", true), 's');
  EXPECT_LT(Sent().size(), 300u);

  Sent().clear();
  bbs.Put("NULS.ASC", std::string(4096, '\0'));
  EXPECT_EQ(DoorShowFile("NULS", "sS", false), 0);
  EXPECT_EQ(Sent().size(), 4096u);
}

// The sysop's screen and the caller's terminal agree after an ANSI file with colours and moves,
// and after one with text codes.
TEST_F(FileDisplayTest, CallerTerminalEqualsTheLocalScreen) {
  bbs.Put("ART.ANS",
          "\x1b[2J\x1b[1;1H\x1b[1;33;44m TITLE \x1b[0m\r\n\x1b[5;10H\x1b[31mred\x1b[2C\x1b[32mgreen"
          "\x1b[3A\x1b[35mup\x1b[10;1H\x1b[1;36mdown\x1b[2B\x1b[4D!\x1b[K\x1b[0m\r\n\xC9\xCD\xBB\r\n");
  bbs.Put("CODES.ANS",
          "`S:`A14:Name: \x06" "A`A7:\r\nSecurity \x06....O|\x0B[1Fwhite on blue`A7:\r\n"
          "`X20:`F12:at twenty`G5,+2:`D196,10:\r\n\x0B]065\r\n`C:`A3:centred \x06" "W\r\n");
  for (const char* file : {"ART", "CODES"}) {
    Start(Caller::Ansi);
    WritableExitInfo().SetU16(bixo::door::core::exitinfo::Security, 100);
    testsupport::VtermTerminal caller;
    caller.cp437 = true;
    bixo::door::console::DoorClrScr();
    EXPECT_EQ(DoorShowFile(file, "", false), 0);
    caller.Feed(Sent());
    EXPECT_EQ(testsupport::CompareWithLocalScreen(caller), "")
        << file << "\ncaller:\n" << caller.Dump() << "local:\n" << bixo::platform::ScreenText();
  }
  EXPECT_NE(bixo::platform::ScreenText().find("Name: Jan Jansen"), std::string::npos);
  EXPECT_NE(bixo::platform::ScreenText().find("Security  100|white on blue"), std::string::npos);
}

// Over a real line: when the caller hangs up, a display without stop keys ends with the door.
TEST(FileDisplayRemote, CarrierLossEndsAHugeDisplay) {
  testenv::ResetDoor();
  testenv::BbsTree bbs;
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs));
  bbs.Put("HUGE.ASC", "");
  ASSERT_EQ(truncate((bbs.dir + "HUGE.ASC").c_str(), 100L << 20), 0);
  caller.HangUp();
  EXPECT_EQ(testenv::RunUntilHalt([] { DoorShowFile("HUGE", "", false); }), 0);
  EXPECT_NE(bbs.ReadText("RA.LOG").find("Carrier lost."), std::string::npos);
}

}  // namespace
