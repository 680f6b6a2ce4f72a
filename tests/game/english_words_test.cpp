// The shipped word lists as tools/make-english-words left them: demo/raptoets-en.dat is what
// the game can play and a caller can type, holds no offensive word and no Roman numeral, and
// mixes its lengths as the Dutch demo/raptoets.dat does, so that one top 10 compares like
// games; the Dutch list holds no offensive word either. The offensive words are those of the
// list the tool reads, kept in the tree as hashes (tests/game/offensive_word_hashes.txt).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_texts.h"
#include "game/word_list.h"
#include "tests/game/game_fixture.h"
#include "tests/support/tree_paths.h"

namespace gametest {
namespace {

std::string ReadTreeFile(const std::string& name) {
  std::ifstream in(testenv::SourceDir() + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of a CR LF file; empty when a line has no CR LF.
std::vector<std::string> DosLines(const std::string& data) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < data.size();) {
    size_t end = data.find("\r\n", pos);
    if (end == std::string::npos) return {};
    lines.push_back(data.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The words of a shipped list (every line but the first and the last), in lower case.
std::vector<std::string> ShippedWords(const std::string& name) {
  std::vector<std::string> lines = DosLines(ReadTreeFile(name));
  if (lines.size() < 3) return {};
  std::vector<std::string> words(lines.begin() + 1, lines.end() - 1);
  for (auto& w : words)
    for (char& c : w) c = char(std::tolower(uint8_t(c)));
  return words;
}

// 64-bit FNV-1a, as the tool hashes the offensive words.
uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// The hashes of one language's offensive words.
std::set<uint64_t> OffensiveHashes(const std::string& language) {
  std::istringstream in(ReadTreeFile("tests/game/offensive_word_hashes.txt"));
  std::set<uint64_t> hashes;
  for (std::string lang, hex; in >> lang;) {
    if (lang[0] == '#') {
      std::getline(in, hex);
      continue;
    }
    in >> hex;
    if (lang == language) hashes.insert(std::stoull(hex, nullptr, 16));
  }
  return hashes;
}

// The word, or the word without one of the endings, that is on the list: "" for none.
std::string OffensiveForm(const std::string& word, const std::set<uint64_t>& bad) {
  if (bad.count(Fnv1a(word))) return word;
  for (std::string ending : {"s", "es", "ed", "d", "ing"}) {
    if (word.size() < ending.size() + 3) continue;
    if (word.compare(word.size() - ending.size(), ending.size(), ending) != 0) continue;
    std::string stem = word.substr(0, word.size() - ending.size());
    if (bad.count(Fnv1a(stem))) return stem;
  }
  return "";
}

class ShippedEnglishWords : public GameTest {};

TEST_F(ShippedEnglishWords, CapitalsOfThreeToFifteenLettersOneALineWithDosLineEnds) {
  const std::string data = ReadTreeFile("demo/raptoets-en.dat");
  ASSERT_FALSE(data.empty()) << testenv::SourceDir() << "/demo/raptoets-en.dat";
  const std::vector<std::string> lines = DosLines(data);
  ASSERT_FALSE(lines.empty()) << "a line without CR LF";
  // The first and the last line are never played: they hold no word.
  EXPECT_EQ(lines.front(), "RAPTOETS ENGLISH WORD LIST");
  EXPECT_EQ(lines.back(), "END");
  // A draw takes the count of lines as a 16-bit number: a longer list would skip words.
  EXPECT_GE(lines.size(), 1000u);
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

// Neither list shows a caller a word of the offensive list of its language, nor one of its
// forms with an ending (the plural of a slur is one too).
struct CleanCase {
  const char* name;
  const char* list;
  const char* language;
};

class ShippedListsClean : public ::testing::TestWithParam<CleanCase> {};

TEST_P(ShippedListsClean, NoOffensiveWordNorOneWithAnEnding) {
  const std::set<uint64_t> bad = OffensiveHashes(GetParam().language);
  ASSERT_GT(bad.size(), 100u) << "tests/game/offensive_word_hashes.txt";
  // The check itself: a listed word and its plural are found.
  ASSERT_EQ(OffensiveForm("bastards", OffensiveHashes("en")), "bastard");
  const std::vector<std::string> words = ShippedWords(GetParam().list);
  ASSERT_FALSE(words.empty()) << GetParam().list;
  for (const auto& w : words) EXPECT_EQ(OffensiveForm(w, bad), "") << w;
}

INSTANTIATE_TEST_SUITE_P(WordLists, ShippedListsClean,
                         ::testing::Values(CleanCase{"English", "demo/raptoets-en.dat", "en"},
                                           CleanCase{"Dutch", "demo/raptoets.dat", "nl"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShippedEnglishWordsMix, NoRomanNumeral) {
  const std::regex roman("m{0,3}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})");
  for (const auto& w : ShippedWords("demo/raptoets-en.dat"))
    EXPECT_FALSE(std::regex_match(w, roman)) << w;
}

// Each length's share of the English words is the Dutch list's, within one percentage point
// (lengths that one list has and the other lacks included).
TEST(ShippedEnglishWordsMix, LengthsMixedAsInTheDutchList) {
  const std::vector<std::string> english = ShippedWords("demo/raptoets-en.dat");
  const std::vector<std::string> dutch = ShippedWords("demo/raptoets.dat");
  ASSERT_FALSE(english.empty());
  ASSERT_FALSE(dutch.empty());
  std::map<size_t, double> en, nl;
  for (const auto& w : english) en[w.size()] += 100.0 / double(english.size());
  for (const auto& w : dutch) nl[w.size()] += 100.0 / double(dutch.size());
  std::set<size_t> lengths;
  for (const auto& [n, share] : en) lengths.insert(n);
  for (const auto& [n, share] : nl) lengths.insert(n);
  for (size_t n : lengths) EXPECT_NEAR(en[n], nl[n], 1.0) << "words of " << n << " letters, %";
}

}  // namespace
}  // namespace gametest
