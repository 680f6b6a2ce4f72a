// The real door over a socket, as a caller sees it: from the moment the game-over banner comes
// on the caller's screen to the moment it is cleared and the menu stands there (the banner's
// 2.5 s, in whole timer ticks of 55 ms, then the save and what the league does; the clearing
// and the menu come in one write, at the door's next wait), with a league of 200 members and without one, sessions
// taken in turn in one run. Each session plays games until two have
// scored (each a new entry of the top 10, so each is sent to every member). Printed:
// min/median/max of each and the difference of the medians; then the flow lines each member
// got. Prints figures; never fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/door_rig.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 200;
constexpr int kSessions = 2;
constexpr int kGamesEach = 2;

// A word the caller types, and the empty word that ends a game at once.
constexpr const char* kAbOrEmpty = "ab\r\nab\r\n\r\nab\r\n";

// The league's setting and its mail directories beside the door.
std::vector<std::pair<std::string, std::string>> League(const e2e::DoorInstall& door) {
  const std::string ftn = door.tmp.path + "ftn/";
  fs::create_directories(ftn + "outbound");
  fs::create_directories(ftn + "inbound");
  std::string s = "league Snelle Typers\naddress 2:280/1\nboard De Zolder\noutbound " + ftn +
                  "outbound\ninbound " + ftn + "inbound\n";
  for (int i = 0; i < kMembers; ++i)
    s += "member 2:" + std::to_string(281 + i / 100) + "/" + std::to_string(2 + i % 100) + "\n";
  std::ofstream(ftn + "league.cfg") << s;
  return {{"RAPTOETS_LEAGUE", ftn + "league.cfg"}};
}

bool MenuShown(const e2e::VtermTerminal& t) { return t.RowContains(20, "1. Start spel"); }

// Plays until kGamesEach games scored; for each, the banner's coming to the menu, less the
// banner's 2.5 s, in ms.
std::vector<double> Play(e2e::RemoteSession& s) {
  std::vector<double> out;
  const e2e::VtermTerminal& t = s.callerScreen;
  auto word = [&] {
    for (int r = 5; r <= 16; ++r)
      if (t.Row(r).find("AB") != std::string::npos) return true;
    return false;
  };
  auto banner = [&] { return t.RowContains(9, "\u2584\u2588\u2588\u2588\u2588\u2588\u2584 \u2584"); };
  uint64_t shown = 0;
  for (int game = 0; game < 30 && int(out.size()) < kGamesEach; ++game) {
    if (!s.WaitFor([&] { return MenuShown(t); }, 20000)) {
      std::fprintf(stderr, "no menu:\n%s\n", t.Text(0, 24).c_str());
      return out;
    }
    s.Type("1");
    bool typed = false;
    for (;;) {
      if (!s.WaitFor([&] { return word() || banner(); }, 20000)) return out;
      if (banner()) {
        shown = e2e::NowMs();
        break;
      }
      s.Type("ab");
      typed = true;
      if (!s.WaitFor([&] { return !word() || banner(); }, 20000)) return out;
    }
    if (!s.WaitFor([&] { return !banner() && MenuShown(t); }, 20000)) return out;
    if (typed) out.push_back(double(e2e::NowMs() - shown) - 2500);
  }
  return out;
}

struct Times {
  std::vector<double> ms;
  double At(double q) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[size_t(q * double(ms.size() - 1) + 0.5)];
  }
  void Print(const char* what) {
    std::printf("  %-12s min %6.1f  median %6.1f  max %6.1f ms (%zu games)\n", what, At(0),
                At(0.5), At(1), ms.size());
  }
};

}  // namespace

int main() {
  Times none, with;
  e2e::DoorInstall plain(kAbOrEmpty), leagued(kAbOrEmpty);
  const auto env = League(leagued);
  for (int round = 0; round < kSessions; ++round) {
    for (bool league : {false, true}) {
      tools::CallerSetup caller;
      caller.name = "Speler " + std::to_string(round);
      e2e::RemoteSession s(league ? leagued : plain, caller, "utf8",
                           league ? env : std::vector<std::pair<std::string, std::string>>{});
      if (!s.started()) {
        std::printf("the door did not start\n");
        return 0;
      }
      for (double v : Play(s)) (league ? with : none).ms.push_back(v);
      s.Type("4");
      s.WaitExit(15000);
    }
  }
  std::printf("the real door, the banner's 2.5 s to the menu on the caller's screen, %d members\n"
              "(less the 2.5 s; timer ticks of 55 ms make each figure uncertain by one tick):\n",
              kMembers);
  none.Print("no league");
  with.Print("league");
  std::printf("  difference of the medians: %.1f ms (goal: 10 ms or less)\n",
              with.At(0.5) - none.At(0.5));
  // Every game that entered the table (a game of 0 points too, while the table has room) went
  // to every member once: each member's flow file holds the same number of lines.
  size_t files = 0, fewest = SIZE_MAX, most = 0;
  for (auto& e : fs::recursive_directory_iterator(leagued.tmp.path + "ftn/outbound"))
    if (e.path().extension() == ".flo") {
      std::ifstream in(e.path());
      size_t lines = 0;
      for (std::string line; std::getline(in, line);) ++lines;
      ++files;
      fewest = std::min(fewest, lines);
      most = std::max(most, lines);
    }
  std::printf("  flow files: %zu of %d members, %zu to %zu lines each%s\n", files, kMembers,
              files ? fewest : 0, most, files == size_t(kMembers) && fewest == most ? " (all alike)" : "");
  return 0;
}
