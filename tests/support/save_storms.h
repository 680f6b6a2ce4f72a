#pragma once
// Many callers saving into one shared file in the same second, through the BBS stand-in: the
// score table (RapToets games that all end together) and the oneliners wall (lines left at
// once). The load test and the benchmark run the same storms at different sizes; each gives
// back what the callers, the stand-in and the files showed, and judges nothing itself.
#include <map>
#include <string>
#include <vector>

#include "tests/support/crowd.h"

namespace testsupport {

struct StormResult {
  std::string failure;            // what kept the storm from its saves; empty when it ran
  int callers = 0;
  std::map<int, int> exitCodes;   // node -> the door's exit code (1000 * board + node beyond
                                  // the first board of a score storm above 250 games)
  std::string log;                // the BBS's log and any log beside the door
  // Score storm: the table afterwards and the ten best of every caller's score.
  std::vector<TableEntry> table, tenBest;
  std::map<std::string, int32_t> scoreOf;  // each caller's name and game score
  // Wall storm: each caller's line and whether the wall kept it.
  std::vector<std::string> lines, missing;
  std::string wall;
  int refused = 0;                // callers told the wall was busy or could not be written
  // From the callers' side: the longest save (its lock wait included) and when the saves
  // began, first to last.
  double longestSaveMs = -1, startSpreadMs = -1;
  // Score storm: the score table's replacements while the games ended (-1: not counted).
  int saves = -1;
};

// doors RapToets callers whose games end together, each scoring 10 points per key it typed
// ahead (the first ten 14 down to 5 keys, the others 0 to 4), on a word list of empty words.
// Above 250 games a second BBS (a stand-in and tree of its own) and more run the same door
// installation beside the first. build: where bbs_standin and raptoets are.
StormResult ScoreStorm(const std::string& build, int doors);
// callers oneliners callers who leave a line at the same moment.
StormResult WallStorm(const std::string& build, int callers);

}  // namespace testsupport
