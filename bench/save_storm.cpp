// Savers in the same second through the stand-in: 250 RapToets games that end together and 100
// callers leaving a wall line at once. Prints, for each, the doors that did not end with exit
// code 0, whether the table holds the ten best of all (the wall: every line), any "Cannot
// lock" in the log, and the longest save as the callers saw it, lock wait included. Prints
// figures; never fails.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/save_storms.h"

namespace {

std::string BuildDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "build";
  return std::filesystem::path(std::string(buf, size_t(n))).parent_path().parent_path().string();
}

// What every storm reports.
void Report(const char* what, const testsupport::StormResult& r) {
  std::printf("%s: %d callers\n", what, r.callers);
  if (!r.failure.empty()) std::printf("  (%s)\n", r.failure.c_str());
  int bad = 0;
  for (const auto& [node, code] : r.exitCodes) bad += code != 0;
  std::printf("  doors ended: %zu, exit code other than 0: %d\n", r.exitCodes.size(), bad);
  std::printf("  \"Cannot lock\" in the log: %s\n",
              r.log.find("Cannot lock") == std::string::npos ? "no" : "YES");
  if (r.startSpreadMs >= 0) std::printf("  saves began within %.0f ms\n", r.startSpreadMs);
  std::printf("  the longest save, lock wait included: %.0f ms\n", r.longestSaveMs);
}

}  // namespace

int main() {
  const std::string build = BuildDir();
  testsupport::StormResult games = testsupport::ScoreStorm(build, 250);
  Report("score table, games ending together", games);
  bool best = games.table.size() == 10;
  for (size_t i = 0; best && i < 10; ++i)
    best = games.table[i].score == games.tenBest[i].score &&
           games.scoreOf.count(games.table[i].name) &&
           games.scoreOf[games.table[i].name] == games.table[i].score;
  std::printf("  the table is the ten best of all: %s\n", best ? "yes" : "NO");

  testsupport::StormResult wall = testsupport::WallStorm(build, 100);
  Report("oneliners wall, lines left at once", wall);
  std::printf("  lines kept: %zu of %zu; callers told busy or not written: %d\n",
              wall.lines.size() - wall.missing.size(), wall.lines.size(), wall.refused);
  return 0;
}
