// The field editor: a table of key sequences, each run on a started door with its field at
// column 10 of row 5, checked on the local screen cells and on the caller's terminal (libvterm
// fed every byte sent), for an ANSI and for a plain caller: the field, the cursor, the returned
// text, the exit code and the bells rung.
#include <algorithm>
#include <tuple>

#include "console_fixture.h"
#include <bixo/door/console/line_input.h>
#include "tests/support/vterm_terminal.h"
#include "door/console/output_channel_internal.h"

using namespace consoletest;
using namespace bixo::door::console;
using namespace std::string_literals;

namespace {

// Both count from 1. The label the test writes, "Name:   >", is nine characters long and so leaves
// the cursor at column 10 for the field; a change to the label has to be matched here.
constexpr int kCol = 10, kRow = 5;

// A case with {} gets all four switched on. The first three go to SetLineInputSettings, the last
// to the output channel's BacktickCodes.
struct Settings {
  bool clearFirst = true, cursorAtEnd = true, insert = true, backticks = true;
};

// The rows of kCases fill this by position, so a new member belongs at the end with a default, as
// bells and allowed have. The keys of a row have to lead to an exit, since nothing more is typed
// once the editor runs.
struct LineCase {
  const char* name;
  std::string initial;
  uint8_t maxLen;
  std::string keys;          // PC key codes: "\0K" is Left
  std::string exitKeys;      // codes that end the input (besides Enter, always one)
  Settings settings;
  std::string field;         // the field on screen afterwards, maxLen characters
  std::string text;          // the text returned
  uint8_t code;              // the exit code
  int cursor;                // cursor column in the field, 0-based
  uint32_t bells = 0;
  std::string allowed = {};  // empty: the printable characters 32..126
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// The s suffix keeps the leading 0 byte; without it the literal would end there and the constant
// would be empty.
const std::string kLeft = "\0K"s, kRight = "\0M"s, kHome = "\0G"s, kEnd = "\0O"s, kUp = "\0H"s,
                  kDown = "\0P"s, kShiftTab = "\0\x0F"s, kIns = "\0R"s, kDel = "\0S"s,
                  kCtrlLeft = "\0s"s, kCtrlRight = "\0t"s, kPgUp = "\0I"s;
const std::string kEnter = "\r", kCtrlY = "\x19", kCtrlV = "\x16", kBs = "\b";
Settings Overwrite() { Settings s; s.insert = false; return s; }
Settings NoClearFirst() { Settings s; s.clearFirst = false; return s; }
Settings CursorAtStart() { Settings s; s.cursorAtEnd = false; return s; }
Settings BackticksOff() { Settings s; s.backticks = false; return s; }

// In "LeftFirstKeepsTheTextAndInserts" the cursor starts at 3 behind ABC, Left takes it to 2, and
// X goes in there: ABXC, cursor 3. Had X come first, it would have replaced the text. A refused
// key uses up that first chance too: 01h rings, and the X after it is appended to give ABCX. The
// strings joined here are themselves built at program start, in the order of their definition, so
// they have to stay above this table.
const LineCase kCases[] = {
    {"TypingFirstReplacesTheText", "ABC", 5, "X" + kEnter, "", {}, "X....", "X", 13, 1},
    {"ClearFirstEvenInAFullField", "ABCDE", 5, "X" + kEnter, "", {}, "X....", "X", 13, 1},
    {"LeftFirstKeepsTheTextAndInserts", "ABC", 5, kLeft + "X" + kEnter, "", {}, "ABXC.", "ABXC", 13, 3},
    {"FullFieldInInsertModeRings", "ABCDE", 5, kLeft + "X" + kEnter, "", {}, "ABCDE", "ABCDE", 13, 4, 1},
    {"OverwriteRunsToTheEndThenGivesSix", "AB", 4, kHome + "WXYZ", "\x06", Overwrite(), "WXYZ", "WXYZ", 6, 4},
    {"OverwriteAtTheEndOfTheFieldRings", "ABCD", 4, kHome + "WXYZQ" + kEnter, "", Overwrite(), "WXYZ", "WXYZ", 13, 4, 1},
    {"InsertFillingTheFieldGivesSix", "", 3, "abc", "\x06", {}, "abc", "abc", 6, 3},
    {"InsertWithoutSixRingsPastTheEnd", "", 3, "abcd" + kEnter, "", {}, "abc", "abc", 13, 3, 1},
    {"UpEndsWithOneAndTheTextUnchanged", "ABC", 5, kUp, "\x01", {}, "ABC..", "ABC", 1, 3},
    {"DownGivesTwo", "ABC", 5, kDown, "\x02", {}, "ABC..", "ABC", 2, 3},
    {"ShiftTabGivesThree", "ABC", 5, kShiftTab, "\x03", {}, "ABC..", "ABC", 3, 3},
    {"LeftAtTheStartGivesFour", "ABC", 5, kHome + kLeft, "\x04", {}, "ABC..", "ABC", 4, 0},
    {"LeftAtTheStartIsNothingWithoutFour", "ABC", 5, kHome + kLeft + "X" + kEnter, "", {}, "XABC.", "XABC", 13, 1},
    {"RightAtTheEndGivesFive", "ABC", 5, kRight, "\x05", {}, "ABC..", "ABC", 5, 3},
    {"OtherExtendedKeysGiveZero", "ABC", 5, kPgUp, "\x00"s, {}, "ABC..", "ABC", 0, 3},
    {"EnterEndsWithoutABell", "ABC", 5, kEnter, "", {}, "ABC..", "ABC", 13, 3},
    {"EscapeIsAnExitKeyToo", "ABC", 5, "\x1b", "\x1b", {}, "ABC..", "ABC", 27, 3},
    {"KeyNeitherAllowedNorExitRings", "12", 5, kEnd + "x7" + kEnter, "", {}, "127..", "127", 13, 3, 1, "0123456789"},
    {"BacktickRefusedWhileCodesAreOn", "ABC", 5, kLeft + "`" + kEnter, "", {}, "ABC..", "ABC", 13, 2, 1,
     std::string("`ABCX")},
    {"BacktickTypedWhenCodesAreOff", "ABC", 5, kLeft + "`" + kEnter, "", BackticksOff(), "AB`C.", "AB`C", 13, 3, 0,
     std::string("`ABCX")},
    {"CtrlLeftGoesToTheStartOfTheWord", "one two", 10, kCtrlLeft + "X" + kEnter, "", {}, "one Xtwo..", "one Xtwo", 13, 5},
    {"CtrlLeftTwiceOverBlanks", "one  two", 10, kCtrlLeft + kCtrlLeft + "X" + kEnter, "", {}, "Xone  two.", "Xone  two", 13, 1},
    {"CtrlRightGoesToTheNextWord", "one  two", 10, kHome + kCtrlRight + "X" + kEnter, "", {}, "one  Xtwo.", "one  Xtwo", 13, 6},
    {"CtrlRightAtTheLastWordGoesToTheEnd", "one two", 10, kHome + kCtrlRight + kCtrlRight + "X" + kEnter, "", {}, "one twoX..", "one twoX", 13, 8},
    {"CtrlYClearsTheText", "ABC", 5, kCtrlY + kEnter, "", {}, ".....", "", 13, 0},
    {"CtrlYThenTypedText", "ABC", 5, kLeft + kCtrlY + "Z" + kEnter, "", {}, "Z....", "Z", 13, 1},
    {"CtrlVSwitchesToOverwrite", "ABC", 5, kHome + kCtrlV + "XY" + kEnter, "", {}, "XYC..", "XYC", 13, 2},
    {"InsSwitchesToOverwrite", "ABC", 5, kHome + kIns + "X" + kEnter, "", {}, "XBC..", "XBC", 13, 1},
    {"InsTwiceIsInsertAgain", "ABC", 5, kHome + kIns + kIns + "X" + kEnter, "", {}, "XABC.", "XABC", 13, 1},
    {"BackspaceAtTheEnd", "ABC", 5, kBs + kEnter, "", {}, "AB...", "AB", 13, 2},
    {"BackspaceInTheMiddle", "ABC", 5, kLeft + kBs + kEnter, "", {}, "AC...", "AC", 13, 1},
    {"BackspaceAtTheStartDoesNothing", "ABC", 5, kHome + kBs + kEnter, "", {}, "ABC..", "ABC", 13, 0},
    {"BackspaceInAFullField", "ABCDE", 5, kBs + kBs + kEnter, "", {}, "ABC..", "ABC", 13, 3},
    {"DelAtTheCursor", "ABC", 5, kHome + kDel + kEnter, "", {}, "BC...", "BC", 13, 0},
    {"DelAtTheEndDoesNothing", "ABCDE", 5, kDel + kEnter, "", {}, "ABCDE", "ABCDE", 13, 5},
    {"HomeAndEnd", "ABC", 5, kHome + kEnd + kLeft + "X" + kEnter, "", {}, "ABXC.", "ABXC", 13, 3},
    {"RightOverTheText", "ABCD", 6, kHome + kRight + kRight + "X" + kEnter, "", {}, "ABXCD.", "ABXCD", 13, 3},
    {"CursorAtTheStartStillClearsFirst", "ABC", 5, "X" + kEnter, "", CursorAtStart(), "X....", "X", 13, 1},
    {"NoClearFirstInsertsAtTheStart", "ABC", 5, "X" + kEnter, "", [] { Settings s; s.clearFirst = false; s.cursorAtEnd = false; return s; }(),
     "XABC.", "XABC", 13, 1},
    {"NoClearFirstAppends", "ABC", 5, "X" + kEnter, "", NoClearFirst(), "ABCX.", "ABCX", 13, 4},
    {"LongInitialTextIsCut", "ABCDEFG", 5, kEnter, "", {}, "ABCDE", "ABCDE", 13, 5},
    {"ARejectedFirstKeyEndsClearFirst", "ABC", 5, "\x01" "X" + kEnter, "", {}, "ABCX.", "ABCX", 13, 4, 1},
};

class LineInput : public ConsoleTest, public ::testing::WithParamInterface<std::tuple<LineCase, Caller>> {};

TEST_P(LineInput, KeysGiveFieldTextAndCode) {
  const auto& [c, who] = GetParam();
  StartDoor(who);
  testsupport::VtermTerminal caller;
  caller.cp437 = true;
  // Both settings outlive a single call of the editor, so each case sets all of them and does not
  // lean on what an earlier case left.
  SetLineInputSettings({c.settings.clearFirst, c.settings.cursorAtEnd, c.settings.insert});
  output.BacktickCodes = c.settings.backticks;

  // The row starts on something else, so a field drawn in the wrong place shows.
  DoorGotoXY(1, kRow);
  Write("Name:   >");
  // An empty allowed stands for characters 32 to 126. A backtick is therefore in the set by
  // default, but two cases name it outright to show that it is refused while codes are on even
  // though it is allowed.
  KeySet allowed = c.allowed.empty() ? KeyRange(32, 126) : Keys(c.allowed);
  KeySet exits = Keys(c.exitKeys);
  // Enter is added for each case, so exitKeys lists only the others. Code 6, for a filled field,
  // is given only if listed: with it "abc" in a field of 3 ends at once, without it "abcd" rings
  // for the d and goes on to Enter.
  exits.set(13);
  bixo::platform::ScriptKeys(c.keys);
  std::string text = c.initial;
  // The screen's counter keeps running, so only the difference across the call belongs to the
  // editor.
  uint32_t bellsBefore = bixo::platform::screen.bells;
  uint8_t code = DoorLineInput(text, c.maxLen, allowed, exits, '.');

  EXPECT_EQ(int(code), int(c.code));
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(bixo::platform::screen.bells - bellsBefore, c.bells);
  const std::string expectRow = "Name:   >" + c.field;
  EXPECT_EQ(LocalRow(kRow).substr(0, expectRow.size()), expectRow);
  // WhereX counts from 1 and c.cursor from 0: a cursor of 3 is expected at column 13. A full field
  // puts it one column behind its last character, as 5 of 5 gives 15.
  EXPECT_EQ(bixo::platform::WhereX(), kCol + c.cursor);
  EXPECT_EQ(bixo::platform::WhereY(), kRow);

  // The terminal gets the whole stream, the label as well as the editor's output, because its
  // cursor and cells come only from what it is fed.
  caller.Feed(Sent());
  EXPECT_EQ(caller.Row(kRow - 1).substr(0, expectRow.size()), expectRow) << Visible(Sent());
  // This terminal counts rows and columns from 0, hence the 1 taken off both: a cursor of 3 is
  // column 12 here and 13 on the local screen.
  EXPECT_EQ(caller.CursorCol(), kCol - 1 + c.cursor) << Visible(Sent());
  EXPECT_EQ(caller.CursorRow(), kRow - 1);
  // The checks above look at one row up to the end of the field. This one compares the screens, so
  // output that strayed elsewhere on one side shows up; an empty string means no difference.
  EXPECT_EQ(testsupport::CompareWithLocalScreen(caller), "") << Visible(Sent());
  // Every bell went to the caller as well.
  EXPECT_EQ(uint32_t(std::count(Sent().begin(), Sent().end(), '\x07')), c.bells);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineInput,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Caller::Ansi, Caller::Plain)),
                         [](const auto& info) {
                           // Combine runs each case for both callers, so the suffix is needed to
                           // keep the test names apart.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Caller::Ansi ? "_Ansi" : "_Plain");
                         });

}  // namespace
