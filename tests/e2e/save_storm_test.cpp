// Callers who all save in the same second, through the stand-in: no save is lost to another's
// lock. A hundred games end together (the benchmark bench/save_storm runs 250), then a hundred
// callers leave a wall line at once.
#include <gtest/gtest.h>

#include <set>

#include "tests/e2e/door_rig.h"
#include "tests/support/save_storms.h"

namespace e2e {
namespace {

// Every door ended with exit code 0 and the log names no lock failure.
void ExpectAllEnded(const testsupport::StormResult& r) {
  EXPECT_EQ(int(r.exitCodes.size()), r.callers);
  for (const auto& [node, code] : r.exitCodes) EXPECT_EQ(code, 0) << "node " << node;
  EXPECT_EQ(r.log.find("Cannot lock"), std::string::npos) << r.log;
}

TEST(SaveStorm, AHundredGamesEndingTogetherAllReachTheTable) {
  testsupport::StormResult r = testsupport::ScoreStorm(BuildDir(), 100);
  ASSERT_EQ(r.failure, "");
  ExpectAllEnded(r);
  RecordProperty("LongestSaveMs", int(r.longestSaveMs));
  RecordProperty("StartSpreadMs", int(r.startSpreadMs));
  // Every game saved once: as many replacements of the table as games, none lost, none twice.
  EXPECT_EQ(r.saves, r.callers);
  // The ten best of all (ten scores that one caller each made): the same scores, each under
  // the caller who made it, nobody twice.
  ASSERT_EQ(r.table.size(), 10u);
  std::set<std::string> names;
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(r.table[i].score, r.tenBest[i].score) << "place " << i + 1;
    ASSERT_TRUE(r.scoreOf.count(r.table[i].name)) << r.table[i].name;
    EXPECT_EQ(r.scoreOf[r.table[i].name], r.table[i].score) << r.table[i].name;
    EXPECT_TRUE(names.insert(r.table[i].name).second) << r.table[i].name << " twice";
  }
}

TEST(SaveStorm, AHundredWallLinesLeftAtOnceAreAllKept) {
  testsupport::StormResult r = testsupport::WallStorm(BuildDir(), 100);
  ASSERT_EQ(r.failure, "");
  ExpectAllEnded(r);
  RecordProperty("LongestSaveMs", int(r.longestSaveMs));
  EXPECT_EQ(r.refused, 0);
  EXPECT_TRUE(r.missing.empty()) << r.missing.size() << " lines lost, the first: " << r.missing[0];
}

}  // namespace
}  // namespace e2e
