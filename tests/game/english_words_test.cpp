// The shipped English word list demo/raptoets-en.dat, as tools/make-english-words wrote it:
// what the game can play and what a caller can type.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_texts.h"
#include "game/word_list.h"
#include "tests/game/game_fixture.h"
#include "tests/support/tree_paths.h"

namespace gametest {
namespace {

std::string ShippedEnglishList() {
  std::ifstream in(testenv::SourceDir() + "/demo/raptoets-en.dat", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ShippedEnglishWords : public GameTest {};

TEST_F(ShippedEnglishWords, CapitalsOfThreeToFifteenLettersOneALineWithDosLineEnds) {
  const std::string data = ShippedEnglishList();
  ASSERT_FALSE(data.empty()) << testenv::SourceDir() << "/demo/raptoets-en.dat";
  ASSERT_EQ(data.substr(data.size() - 2), "\r\n");
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < data.size();) {
    size_t end = data.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(data.substr(pos, end - pos));
    pos = end + 2;
  }
  // The first and the last line are never played: they hold no word.
  EXPECT_EQ(lines.front(), "RAPTOETS ENGLISH WORD LIST");
  EXPECT_EQ(lines.back(), "END");
  // A draw takes the count of lines as a 16-bit number: a longer list would skip words.
  EXPECT_GE(lines.size(), 10000u);
  EXPECT_LT(lines.size(), 65536u);
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& w = lines[i];
    bool letters = w.size() >= 3 && w.size() <= 15;
    for (char ch : w) letters = letters && ch >= 'A' && ch <= 'Z';
    EXPECT_TRUE(letters) << "line " << i + 1 << ": " << w;
    // Sorted without repeats: no word comes up more often than the others.
    if (i > 1) {
      EXPECT_LT(lines[i - 1], w) << "line " << i + 1;
    }
  }
  // The game, set to English, counts every line of it.
  WriteFile("raptoets-en.dat", data);
  game::SetGameLanguage(game::Language::English);
  int32_t n = 0;
  ASSERT_TRUE(game::CountWordLines(n));
  EXPECT_EQ(size_t(n), lines.size());
}

}  // namespace
}  // namespace gametest
