// The two storms. Each lays out a BBS tree and a door directory of its own under TMPDIR, starts
// the stand-in, brings every caller to the point before its save, lets them all save in the same
// second and collects the outcome. Timings are what the callers saw: a save (its lock wait
// included) runs from the end of the game-over banner's 2.5 s (45 ticks) to the menu's return.
#include "tests/support/save_storms.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <bixo/platform/cp437.h>
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/standin_nodes.h"

namespace testsupport {

namespace {

using testenv::ReadFile;

namespace fs = std::filesystem;

constexpr double kBannerMs = 45 * 54.9254;  // DoorDelay(2500): 45 ticks of the PC timer
constexpr int kLeaders = 10;                // callers with a score of their own each
constexpr int kMostKeys = 4 + kLeaders;     // keys typed ahead: up to 14, 10 points each
constexpr double kKeyMs = 20 * 54.9254;     // a key's ten bonus points, 100 ms (2 ticks) apart

// A door directory with a copy of the program (and a word list), and a BBS tree beside it.
struct Setup {
  testenv::TempDir tmp{"bixo_storm."};
  std::string root = tmp.path + "bbs";
  std::string progDir = tmp.path + "prog/";
  std::string program;
  std::string failure;
  Setup(const std::string& build, const std::string& door, const std::string& words) {
    program = progDir + door;
    fs::create_directories(progDir);
    std::error_code ec;
    fs::copy_file(build + "/" + door, program, fs::copy_options::overwrite_existing, ec);
    if (ec) failure = "cannot copy " + build + "/" + door;
    if (!words.empty()) std::ofstream(progDir + "raptoets.dat", std::ios::binary) << words;
    if (!tools::LayOutSystem(root)) failure = "cannot lay out a BBS in " + root;
  }
  // The BBS's log and every log in the door's directory.
  std::string Logs() const {
    std::string all = ReadFile(tools::LogPath(root));
    for (auto& e : fs::directory_iterator(progDir))
      if (e.path().extension() == ".log") all += ReadFile(e.path().string());
    return all;
  }
};

bool StartCrowd(Crowd& crowd, const std::string& build, const Setup& s, int callers,
                StormResult& r) {
  r.callers = callers;
  if (!s.failure.empty()) r.failure = s.failure;
  else if (!crowd.Start(build + "/bbs_standin", s.root, s.program, callers, "Saver"))
    r.failure = "the stand-in did not start";
  else if (!crowd.Connect(callers)) r.failure = "not every caller could connect";
  return r.failure.empty();
}

// More games than one stand-in has nodes for: BBSes side by side, each with its own tree and
// stand-in, all running the one door installation (one score table), as BBSes on one machine
// that share a door package do. Caller i is caller i % per of board i / per.
constexpr int kNodesPerBoard = 250;
struct Boards {
  std::vector<std::unique_ptr<Crowd>> crowds;
  std::vector<std::string> roots;
  size_t per = kNodesPerBoard;
  CrowdCaller& At(size_t i) { return crowds[i / per]->callers[i % per]; }
  void Send(size_t i, std::string_view keys) { crowds[i / per]->Send(i % per, keys); }
  void Pump(int ms) {
    for (auto& c : crowds) c->Pump(ms);
  }
  void MarkAll() {
    for (auto& c : crowds) c->MarkAll();
  }
  bool WaitAll(std::string_view marker, int ms) {
    for (auto& c : crowds)
      if (!c->WaitAll(marker, ms)) return false;
    return true;
  }
  bool WaitAllExited(int ms) {
    for (auto& c : crowds)
      if (!c->WaitAllExited(ms)) return false;
    return true;
  }
  std::string NameOf(size_t i) {
    const Crowd& c = *crowds[i / per];
    return c.NameOf(c.callers[i % per].node);
  }
  // Each board's exit codes, beyond the first under 1000 * board + node.
  std::map<int, int> ExitCodes() const {
    std::map<int, int> all;
    for (size_t k = 0; k < crowds.size(); ++k)
      for (const auto& [node, code] : crowds[k]->exitCodes) all[int(k) * 1000 + node] = code;
    return all;
  }
  void Stop() {
    for (auto& c : crowds) c->Stop();
  }
};

// Starts as many boards as the games need, each with its callers connected.
bool StartBoards(Boards& b, const std::string& build, const Setup& s, int games, StormResult& r) {
  r.callers = games;
  if (!s.failure.empty()) r.failure = s.failure;
  for (int k = 0; r.failure.empty() && k * kNodesPerBoard < games; ++k) {
    const int n = std::min(kNodesPerBoard, games - k * kNodesPerBoard);
    const std::string root = k == 0 ? s.root : s.root + "-" + std::to_string(k + 1);
    // Names of their own on every board: "Saver 2" is on the first only.
    const std::string name = k == 0 ? "Saver" : std::string("Saver ") + char('A' + k);
    b.crowds.push_back(std::make_unique<Crowd>());
    b.roots.push_back(root);
    if (k > 0 && !tools::LayOutSystem(root)) r.failure = "cannot lay out a BBS in " + root;
    else if (!b.crowds.back()->Start(build + "/bbs_standin", root, s.program, n, name))
      r.failure = "the stand-in did not start";
    else if (!b.crowds.back()->Connect(n)) r.failure = "not every caller could connect";
  }
  return r.failure.empty();
}

// The keys caller i types ahead: the first ten 14 down to 5 (140 to 50 points, each score one
// caller's), the others 0 to 4, below all of them. The table must then be exactly those ten,
// so a save lost among them shows.
int KeysOf(size_t i) { return i < size_t(kLeaders) ? kMostKeys - int(i) : int(i % 5); }

// Counts the score table's replacements (each save renames a new table onto it) while it
// lives; -1 when inotify cannot be had.
struct SaveCounter {
  int fd = -1;
  int saves = 0;
  explicit SaveCounter(const std::string& dir) {
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Both halves of each rename: two replacements in a row then never queue two identical
    // events, which the kernel may merge into one while they wait unread.
    if (fd >= 0 && inotify_add_watch(fd, dir.c_str(), IN_MOVED_FROM | IN_MOVED_TO) < 0) {
      close(fd);
      fd = -1;
    }
  }
  ~SaveCounter() {
    if (fd >= 0) close(fd);
  }
  // Takes the events that came so far.
  void Take() {
    alignas(inotify_event) char buf[8192];
    for (ssize_t got; fd >= 0 && (got = read(fd, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + got;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(p);
        if ((ev->mask & IN_MOVED_TO) && ev->len > 0 && std::string(ev->name) == "raptoets.sco")
          ++saves;
        p += sizeof(inotify_event) + ev->len;
      }
  }
  int Count() {
    Take();
    return fd >= 0 ? saves : -1;
  }
};

}  // namespace

StormResult ScoreStorm(const std::string& build, int doors) {
  StormResult r;
  // Every line that the game can pick (2 to n-1) is empty: a key typed ahead finishes such a
  // word at once for its ten bonus points, and with no key left the game is over.
  std::string words = "x\r\n";
  for (int i = 0; i < 8; ++i) words += "\r\n";
  words += "x\r\n";
  Setup s(build, "raptoets", words);
  // The table is there from the start, empty, so that each save is one replacement of it.
  std::ofstream(s.progDir + "raptoets.sco", std::ios::binary) << std::string(440, '\0');
  Boards crowd;
  if (!StartBoards(crowd, build, s, doors, r)) return r;
  if (!crowd.WaitAll("Start spel", 120000)) {
    r.failure = "not every caller reached the menu";
    return r;
  }
  crowd.MarkAll();
  SaveCounter counter(s.progDir);
  // Caller i types "1" and KeysOf(i) keys; the ones with fewer keys start later by the time a
  // key takes, so every game ends in the same second.
  std::vector<int> keys(static_cast<size_t>(doors));
  std::vector<double> bannerAt(size_t(doors), -1), menuAt(size_t(doors), -1);
  std::vector<size_t> bannerPos(size_t(doors), std::string::npos);
  const std::string half = bixo::platform::Cp437ToUtf8(0xDC), full = bixo::platform::Cp437ToUtf8(0xDB);
  const std::string banner = half + full + full + full + full + full + half + " " + half;
  const double t0 = double(SteadyMs());
  std::vector<bool> sent(size_t(doors), false);
  const double until = t0 + kMostKeys * kKeyMs + 60000;
  size_t done = 0;
  while (done < size_t(doors) && double(SteadyMs()) < until) {
    double now = double(SteadyMs());
    for (size_t i = 0; i < size_t(doors); ++i) {
      keys[i] = KeysOf(i);
      if (!sent[i] && now >= t0 + (kMostKeys - keys[i]) * kKeyMs) {
        crowd.Send(i, "1" + std::string(size_t(keys[i]), 'x'));
        sent[i] = true;
      }
    }
    crowd.Pump(5);
    counter.Take();
    now = double(SteadyMs());
    for (size_t i = 0; i < size_t(doors); ++i) {
      CrowdCaller& c = crowd.At(i);
      if (bannerAt[i] < 0 && (bannerPos[i] = c.seen.find(banner, c.mark)) != std::string::npos)
        bannerAt[i] = now;
      if (bannerAt[i] >= 0 && menuAt[i] < 0 &&
          c.seen.find("Start spel", bannerPos[i]) != std::string::npos) {
        menuAt[i] = now;
        ++done;
      }
    }
  }
  if (done < size_t(doors)) {
    r.failure = std::to_string(size_t(doors) - done) + " games did not come back to the menu";
  }
  double first = 1e18, last = 0;
  for (size_t i = 0; i < size_t(doors); ++i) {
    if (bannerAt[i] < 0 || menuAt[i] < 0) continue;
    first = std::min(first, bannerAt[i]);
    last = std::max(last, bannerAt[i]);
    r.longestSaveMs = std::max(r.longestSaveMs, menuAt[i] - bannerAt[i] - kBannerMs);
  }
  if (last > 0) r.startSpreadMs = last - first;
  for (size_t i = 0; i < size_t(doors); ++i) crowd.Send(i, "4");
  if (!crowd.WaitAllExited(60000) && r.failure.empty()) r.failure = "not every door ended";
  r.saves = counter.Count();  // every door has ended: whatever it saved is in
  r.exitCodes = crowd.ExitCodes();
  std::vector<TableEntry> all;
  for (size_t i = 0; i < size_t(doors); ++i) {
    std::string name = crowd.NameOf(i);
    r.scoreOf[name] = 10 * keys[i];
    all.push_back({name, 10 * keys[i]});
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const TableEntry& a, const TableEntry& b) { return a.score > b.score; });
  all.resize(std::min<size_t>(all.size(), 10));
  r.tenBest = all;
  r.table = ReadScoreTable(s.progDir + "raptoets.sco");
  crowd.Stop();
  r.log = s.Logs();
  for (size_t k = 1; k < crowd.roots.size(); ++k) r.log += ReadFile(tools::LogPath(crowd.roots[k]));
  return r;
}

StormResult WallStorm(const std::string& build, int callers) {
  StormResult r;
  Setup s(build, "oneliners", "");
  Crowd crowd;
  if (!StartCrowd(crowd, build, s, callers, r)) return r;
  if (!crowd.WaitAll("Een regel achterlaten? (J/N)", 120000)) {
    r.failure = "not every caller reached the question";
    return r;
  }
  crowd.MarkAll();
  for (size_t i = 0; i < size_t(callers); ++i) {
    r.lines.push_back("Line of caller " + std::to_string(i));
    crowd.Send(i, "J" + r.lines.back() + "\r");
  }
  const double t0 = double(SteadyMs());
  std::vector<double> doneAt(size_t(callers), -1);
  size_t done = 0;
  while (done < size_t(callers) && double(SteadyMs()) < t0 + 60000) {
    crowd.Pump(5);
    double now = double(SteadyMs());
    for (size_t i = 0; i < size_t(callers); ++i)
      if (doneAt[i] < 0 && crowd.callers[i].seen.find("Druk op een toets om terug", crowd.callers[i].mark) !=
                               std::string::npos) {
        doneAt[i] = now;
        ++done;
      }
  }
  if (done < size_t(callers)) r.failure = std::to_string(size_t(callers) - done) + " callers never saw the end";
  for (double at : doneAt) r.longestSaveMs = std::max(r.longestSaveMs, at - t0);
  for (size_t i = 0; i < size_t(callers); ++i) {
    const std::string& seen = crowd.callers[i].seen;
    if (seen.find("De muur is bezet", crowd.callers[i].mark) != std::string::npos ||
        seen.find("could not be written", crowd.callers[i].mark) != std::string::npos)
      ++r.refused;
    crowd.Send(i, " ");
  }
  if (!crowd.WaitAllExited(60000) && r.failure.empty()) r.failure = "not every door ended";
  r.exitCodes = crowd.exitCodes;
  crowd.Stop();
  r.wall = ReadFile(s.progDir + "oneliners.dat");
  for (const std::string& line : r.lines)
    if (r.wall.find("\t" + line + "\r\n") == std::string::npos) r.missing.push_back(line);
  r.log = s.Logs();
  return r;
}

}  // namespace testsupport
