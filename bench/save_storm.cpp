// Savers in the same second through the stand-in: 50, 250 and 500 RapToets games that end
// together (ten of them with scores of their own above the rest; the 500 on two BBSes of 250
// nodes, a stand-in's most, that run one door installation) and 100 callers leaving a wall
// line at once. Prints, for each, the doors that did not end with exit code 0, whether the table
// holds the ten best of all (the wall: every line), the saves counted against the games, any
// "Cannot lock" in the log, how far apart the saves began and the longest save as the callers
// saw it, lock wait included, with what that is a save. Prints figures; never fails.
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
  // The save chain: the saves of games that end together wait for each other's lock, so the
  // longest save grows with the number of games; per save is that longest over the games.
  for (int games : {50, 250, 500}) {
    testsupport::StormResult r = testsupport::ScoreStorm(build, games);
    Report("score table, games ending together", r);
    bool best = r.table.size() == 10;
    for (size_t i = 0; best && i < 10; ++i)
      best = r.table[i].score == r.tenBest[i].score && r.scoreOf.count(r.table[i].name) &&
             r.scoreOf[r.table[i].name] == r.table[i].score;
    std::printf("  the table is the ten best of all (ten distinct scores): %s\n", best ? "yes" : "NO");
    std::printf("  saves counted (replacements of the table): %d of %d games%s\n", r.saves, games,
                r.saves == games ? "" : "  NOT ONE EACH");
    if (r.longestSaveMs >= 0)
      std::printf("  save chain: %.0f ms for %d games, %.2f ms a save\n", r.longestSaveMs, games,
                  r.longestSaveMs / games);
  }

  testsupport::StormResult wall = testsupport::WallStorm(build, 100);
  Report("oneliners wall, lines left at once", wall);
  std::printf("  lines kept: %zu of %zu; callers told busy or not written: %d\n",
              wall.lines.size() - wall.missing.size(), wall.lines.size(), wall.refused);
  return 0;
}
