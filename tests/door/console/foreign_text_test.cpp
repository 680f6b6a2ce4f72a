// The filter of text that is not the door's own: what the local ANSI stage draws passes whole,
// every sequence that makes a terminal answer or changes its settings is dropped whole, and a
// sequence split over writes is judged once it is complete.
#include <gtest/gtest.h>

#include <string>

#include <bixo/door/console/output_channel.h>
#include "door/console/foreign_text.h"
#include "door/link/fossil.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "tests/support/remote_caller.h"
#include "tests/support/test_env.h"
#include "tests/support/visible.h"
#include "door/console/output_channel_internal.h"

namespace {

using bixo::door::console::FilterForeignByte;
using bixo::door::console::ForeignFilter;
using bixo::door::console::SafeForeignText;
using testenv::Visible;

struct FilterCase {
  const char* what;
  std::string in, out;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.what; }

class ForeignFilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ForeignFilterCases, PassesOnlyWhatTheLocalStageDraws) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(Visible(SafeForeignText(c.in)), Visible(c.out));
  // The same, a byte at a time through one filter (as the output channel feeds it).
  ForeignFilter f;
  std::string out;
  for (char ch : c.in) FilterForeignByte(f, uint8_t(ch), out);
  if (f.phase == ForeignFilter::Text) {
    EXPECT_EQ(Visible(out), Visible(c.out));
  }
}

const std::string kDrawn =
    "\x1b[2J\x1b[K\x1b[0K\x1b[H\x1b[10;20H\x1b[10;20f\x1b[3A\x1b[2B\x1b[5C\x1b[D"
    "\x1b[s\x1b[u\x1b[2L\x1b[M\x1b[0;1;5;33;44m\x1b[m\x1b[;5H";

INSTANTIATE_TEST_SUITE_P(
    Sequences, ForeignFilterCases,
    ::testing::Values(
        FilterCase{"text", "Hoi allemaal \x80\x82\xdb\xfe~", "Hoi allemaal \x80\x82\xdb\xfe~"},
        FilterCase{"drawn", kDrawn, kDrawn},
        FilterCase{"passing controls", "a\x07" "b\bc\td\r\n", "a\x07" "b\bc\td\r\n"},
        FilterCase{"other controls", "a\x01\x02\x05\x0e\x0f\x10\x16\x19\x1c\x7f" "b", "ab"},
        FilterCase{"DSR", "\x1b[4;1H\x1b[6n.", "\x1b[4;1H."},
        FilterCase{"status report", "\x1b[5n\x1b[?6n\x1b[?15n", ""},
        FilterCase{"DA", "\x1b[c\x1b[0c\x1b[>c\x1b[=c", ""},
        FilterCase{"DECID", "\x1bZ", ""},
        FilterCase{"terminal parameters", "\x1b[x\x1b[1x", ""},
        FilterCase{"mode query", "\x1b[?1000$p\x1b[4$p", ""},
        FilterCase{"window report", "\x1b[18t\x1b[21t\x1b[8;50;200t", ""},
        FilterCase{"private modes", "\x1b[?1000h\x1b[?1006h\x1b[?2004h\x1b[?25l\x1b[?1049h", ""},
        FilterCase{"modes", "\x1b[4h\x1b[20h\x1b[4l", ""},
        FilterCase{"margins", "\x1b[1;24r\x1b[r", ""},
        FilterCase{"cursor shape", "\x1b[2 q\x1b[0 q", ""},
        FilterCase{"printer", "\x1b[5i\x1b[4i", ""},
        FilterCase{"soft reset", "\x1b[!p", ""},
        FilterCase{"OSC BEL", "\x1b]0;Pwned\x07title", "title"},
        FilterCase{"OSC ST", "\x1b]2;Pwned\x1b\\title", "title"},
        FilterCase{"OSC colour query", "\x1b]11;?\x07.", "."},
        FilterCase{"DCS BEL", "\x1bP$qm\x07.", "."},
        FilterCase{"DCS DECRQSS", "\x1bP$qm\x1b\\.", "."},
        FilterCase{"DCS termcap query", "\x1bP+q544e\x1b\\.", "."},
        FilterCase{"APC PM SOS", "\x1b_a\x1b\\1\x1b^b\x1b\\2\x1bXc\x1b\\3", "123"},
        FilterCase{"unended string", "\x1b]0;never ended \x1b[6n", ""},
        FilterCase{"string cut by ESC", "\x1b]0;x\x1b[1mY", "\x1b[1mY"},
        FilterCase{"reset and keypad", "\x1b" "c\x1b=\x1b>\x1b" "7\x1b" "8.", "."},
        FilterCase{"character sets", "\x1b(0q\x1b)0\x1b#8.", "q."},
        FilterCase{"ESC restarts", "\x1b[6\x1b[1mX", "\x1b[1mX"},
        FilterCase{"CAN cancels", "\x1b[6\x18n", "n"},
        FilterCase{"control inside", "\x1b[1\n;33m", "\x1b[1;33m"},
        FilterCase{"too long", "\x1b[" + std::string(40, '1') + "m.", "."},
        FilterCase{"8-bit after ESC", "\x1b\x9b" "6n", "\x9b" "6n"},
        FilterCase{"unfinished", "ok\x1b[1;3", "ok"}),
    [](const auto& info) { return testenv::CaseName(info.param.what); });

// The same filter as another caller's text is written to a caller on a line, the text codes at
// work: a BEL ends a string before the bell code can ring it, a BEL outside one rings.
class ForeignTextOnTheLine : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ForeignTextOnTheLine, ReachesTheCallerAsTheFilterPassesIt) {
  const FilterCase& c = GetParam();
  testenv::ResetDoor();
  testenv::BbsTree bbs;
  testenv::RemoteCaller caller;
  ASSERT_TRUE(caller.StartDoor(bbs));
  bixo::door::link::FlushTransmit();
  caller.Available();  // what the start sent
  bixo::door::console::output.ForeignText = true;
  EXPECT_EQ(testenv::RunUntilHalt([&] { bixo::door::console::Write(c.in); }), -1);
  bixo::door::console::output.ForeignText = false;
  bixo::door::link::FlushTransmit();
  EXPECT_EQ(Visible(caller.Available()), Visible(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Bells, ForeignTextOnTheLine,
    ::testing::Values(
        FilterCase{"OSC ended by BEL", "A\x1b]0;T\x07" "BCD", "ABCD"},
        FilterCase{"DCS ended by BEL", "A\x1bP$q\x07" "B", "AB"},
        FilterCase{"APC ended by BEL", "\x1b_x\x07y", "y"},
        FilterCase{"BEL outside a string", "A\x07" "B", "A\x07" "B"},
        FilterCase{"BEL after a string", "\x1b]0;T\x1b\\\x07x", "\x07x"},
        FilterCase{"two strings", "\x1b]0;a\x07" "1\x1b]2;b\x07" "2\x07", "12\x07"}),
    [](const auto& info) { return testenv::CaseName(info.param.what); });

}  // namespace
