// Word lists as sysops write them on Linux, played by a UTF-8 caller: lines that end in a lone
// LF, and a UTF-8 file whose "café" the caller types with the é key of a UTF-8 terminal.
#include <gtest/gtest.h>

#include "tests/e2e/door_rig.h"

namespace e2e {
namespace {

struct WordListCase {
  const char* name;
  const char* words;   // raptoets.dat
  const char* shown;   // the word in the playfield, as the caller's terminal shows it
  const char* typed;   // the caller's keys, UTF-8
  int score;           // a point a letter and ten for the word
};
void PrintTo(const WordListCase& c, std::ostream* os) { *os << c.name; }

// The number in the level/score box, -1 when none is shown.
int ShownScore(const VtermTerminal& t) {
  std::string row = t.Row(21);
  size_t at = row.find("Score : ");
  if (at == std::string::npos || at + 8 >= row.size() || !isdigit(uint8_t(row[at + 8]))) return -1;
  return std::atoi(row.c_str() + at + 8);
}

class WordListPlayed : public ::testing::TestWithParam<WordListCase> {};

TEST_P(WordListPlayed, ItsWordIsShownAndTypedToTheEnd) {
  const WordListCase& c = GetParam();
  DoorInstall install(c.words);
  tools::CallerSetup caller;
  caller.name = "Word Typist";
  RemoteSession s(install, caller);
  ASSERT_TRUE(s.started());
  const VtermTerminal& t = s.callerScreen;
  ASSERT_TRUE(s.WaitFor([&] { return t.RowContains(20, "1. Start spel"); }, 20000)) << t.Text(0, 24);
  s.Type("1");
  auto wordShown = [&] {
    for (int r = 5; r <= 16; ++r)
      if (t.RowContains(r, c.shown)) return true;
    return false;
  };
  ASSERT_TRUE(s.WaitFor(wordShown, 15000)) << t.Text(0, 24);
  s.Type(c.typed);
  ASSERT_TRUE(s.WaitFor([&] { return ShownScore(t) == c.score; }, 10000))
      << "score " << ShownScore(t) << "\n" << t.Text(0, 24);
}

INSTANTIATE_TEST_SUITE_P(
    AsWritten, WordListPlayed,
    ::testing::Values(WordListCase{"LfLineEnds", "woorden\nab\nab\nab\n", "AB", "ab", 12},
                      WordListCase{"Utf8", "woorden\r\ncaf\xC3\xA9\r\ncaf\xC3\xA9\r\ncaf\xC3\xA9\r\n",
                                   "CAF\xC3\xA9", "caf\xC3\xA9", 14}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
