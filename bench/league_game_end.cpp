// A game's end with a league of 200 members beside the same without a league, in one run,
// round after round: what the caller waits for from the banner's end to the menu (the score's
// save and what the league does then), and, apart, the league's work that follows once the
// menu stands (the packet to every member), which no caller waits for. Each round's score
// enters the table, so every round sends. Printed: min/median/max of each, the difference of
// the medians, and the files each member got. Prints figures; never fails.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/core/library_state_internal.h"
#include "game/league.h"
#include "game/score_table.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 200;
constexpr int kRounds = 15;

struct Board {
  std::string dir;
  bool league = false;
  bool keys = false;
};

// A board's directory; with a league its setting names kMembers members (each with a key of
// its own when keys).
Board MakeBoard(const char* prefix, bool league, bool keys) {
  Board b{testenv::MakeTempDir(prefix), league, keys};
  if (!league) return b;
  fs::create_directory(b.dir + "/outbound");
  fs::create_directory(b.dir + "/inbound");
  std::string s = "league Snelle Typers\naddress 2:280/1\nboard De Zolder\noutbound " + b.dir +
                  "/outbound\ninbound " + b.dir + "/inbound\n";
  for (int i = 0; i < kMembers; ++i) {
    s += "member 2:" + std::to_string(281 + i / 100) + "/" + std::to_string(2 + i % 100);
    if (keys) s += " sleutel-van-het-lid-" + std::to_string(i);
    s += "\n";
  }
  std::ofstream(b.dir + "/league.cfg") << s;
  return b;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The door started on the board, its league read (anything left over sent then).
void Start(const Board& b) {
  testenv::ResetDoor();
  auto& lib = bixo::door::core::Lib;
  lib.ProgramDir = b.dir + "/";
  lib.DoorStarted = true;
  lib.LocalMode = true;
  bixo::door::core::WritableExitInfo().SetTimeLeft(600);
  if (b.league) setenv("RAPTOETS_LEAGUE", (b.dir + "/league.cfg").c_str(), 1);
  else unsetenv("RAPTOETS_LEAGUE");
  game::StartLeague();
}

struct Times {
  std::vector<double> ms;
  void Add(double v) { ms.push_back(v); }
  double At(double q) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[size_t(q * double(ms.size() - 1) + 0.5)];
  }
  void Print(const char* what) {
    std::printf("  %-44s min %7.2f  median %7.2f  max %7.2f ms\n", what, At(0), At(0.5), At(1));
  }
};

// One game's end as GameOver makes it after the banner: the save, then the league; then the
// league's work once the menu stands.
void GameEnd(int round, Times& toMenu, Times* afterMenu) {
  game::scoreTable.PlayerName = "Speler " + std::to_string(round);
  const auto t0 = std::chrono::steady_clock::now();
  if (game::EnterScore(1000 + round)) game::LeagueTableChanged();
  const auto t1 = std::chrono::steady_clock::now();
  game::LeagueSendBehind();
  const auto t2 = std::chrono::steady_clock::now();
  toMenu.Add(Ms(t1 - t0));
  if (afterMenu) afterMenu->Add(Ms(t2 - t1));
}

// Lines of every flow file under the outbound.
size_t FlowLines(const std::string& dir) {
  size_t n = 0;
  for (auto& e : fs::recursive_directory_iterator(dir + "/outbound"))
    if (e.path().extension() == ".flo") {
      std::ifstream in(e.path());
      for (std::string line; std::getline(in, line);) ++n;
    }
  return n;
}

}  // namespace

int main() {
  for (bool keys : {false, true}) {
    Board plain = MakeBoard("bench-league-none-", false, false);
    Board leagued = MakeBoard("bench-league-200-", true, keys);
    Times none, with, after;
    for (int round = 0; round < kRounds; ++round) {
      Start(plain);
      GameEnd(round, none, nullptr);
      Start(leagued);
      GameEnd(round, with, &after);
    }
    std::printf("game end to menu, %d members%s, beside no league (%d rounds):\n", kMembers,
                keys ? " each with a key of its own" : " without keys", kRounds);
    none.Print("no league");
    with.Print("league");
    std::printf("  difference of the medians: %.2f ms (goal: 10 ms or less)\n",
                with.At(0.5) - none.At(0.5));
    after.Print("league's work after the menu (no one waits)");
    const size_t lines = FlowLines(leagued.dir);
    std::printf("  flow lines: %zu for %d members x %d games%s\n", lines, kMembers, kRounds,
                lines == size_t(kMembers * kRounds) ? " (each once)" : "  NOT EACH ONCE");
    testenv::ResetDoor();
    fs::remove_all(plain.dir);
    fs::remove_all(leagued.dir);
  }
  unsetenv("RAPTOETS_LEAGUE");
  return 0;
}
