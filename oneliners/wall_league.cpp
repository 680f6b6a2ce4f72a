// The wall's part of the league: its packets' lines, its state file, and when lines go and
// come. The exchange itself (setting, outbound, inbound and its checks) is the InterBBS layer's.
#include "oneliners/wall_league.h"

#include <algorithm>

#include <bixo/door/console/door_files.h>
#include <bixo/door/session/door_log.h>
#include <bixo/platform/door_state.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>
#include "oneliners/oneliners.h"
#include "oneliners/wall.h"

namespace oneliners {

namespace ib = bixo::door::interbbs;
using namespace bixo::door::console;

WallLeague wallLeague;
BIXO_DOOR_STATE(wallLeague);

namespace {

constexpr size_t kWallFileMax = 1 << 20;  // the wall is read from its end, as the door reads it
constexpr std::string_view kHeader = "Oneliners league state 1";
constexpr size_t kNameMax = 35;

void Log(const std::string& text) { bixo::door::session::WriteLog("Oneliners: " + text); }

// One line left on a board's wall, with the sequence it was given there.
struct WallLine {
  uint64_t seq = 0;
  std::string date, name, text;
};

struct Kept {
  uint64_t seq = 0;
  std::vector<WallLine> own;
  std::vector<ib::BoardSeq> sent, boards;
};

// A field of 1 to max bytes without a tab or line end.
bool GoodField(std::string_view s, size_t max) {
  return !s.empty() && s.size() <= max && s.find_first_of("\t\r\n") == std::string_view::npos;
}

// Splits off the first word of s (up to a blank).
std::string_view Word(std::string_view& s) {
  size_t b = s.find(' ');
  std::string_view w = s.substr(0, b);
  s.remove_prefix(b == std::string_view::npos ? s.size() : b + 1);
  return w;
}

// "SEQ DATE NAME<TAB>TEXT", as both the packet and the state write it.
bool ParseWallLine(std::string_view v, WallLine& out) {
  WallLine l;
  std::string_view date;
  if (!ib::ParseDecimal(Word(v), 18, l.seq) || l.seq == 0) return false;
  date = Word(v);
  size_t tab = v.find('\t');
  if (tab == std::string_view::npos || date.empty() || date.size() > 10) return false;
  std::string_view name = v.substr(0, tab), text = v.substr(tab + 1);
  if (!GoodField(date, 10) || !GoodField(name, kNameMax) || !GoodField(text, kTextMax)) return false;
  out = {l.seq, std::string(date), std::string(name), std::string(text)};
  return true;
}

std::string WallLineText(const WallLine& l) {
  return std::to_string(l.seq) + " " + l.date + " " + l.name + "\t" + l.text;
}

// Whether a packet's line is "line " and a wall line.
bool GoodPacketLine(std::string_view line) {
  WallLine l;
  return line.substr(0, 5) == "line " && ParseWallLine(line.substr(5), l);
}

// The state of the setting's league from text; a line that does not fit is left out.
Kept ParseKept(std::string_view text) {
  Kept k;
  bool header = false, ours = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!header) {
      if (line != kHeader) return k;
      header = true;
      continue;
    }
    std::string_view rest = line;
    std::string_view key = Word(rest);
    uint64_t v;
    if (key == "league") {
      ours = rest == wallLeague.setting.league;
    } else if (key == "seq") {
      if (ib::ParseDecimal(rest, 18, v) && v > k.seq) k.seq = v;  // kept whichever league it was
    } else if (!ours) {
      continue;
    } else if (key == "own") {
      WallLine l;
      if (ParseWallLine(rest, l) && k.own.size() < kWallLeagueLines) k.own.push_back(l);
    } else if (key == "sent" || key == "board") {
      auto a = ib::ParseFtnAddress(Word(rest));
      if (a && ib::ParseDecimal(rest, 18, v)) (key == "sent" ? k.sent : k.boards).push_back({*a, v});
    }
  }
  return k;
}

std::string WriteKept(const Kept& k) {
  std::string s = std::string(kHeader) + "\n";
  s += "league " + wallLeague.setting.league + "\n";
  s += "seq " + std::to_string(k.seq) + "\n";
  for (const WallLine& l : k.own) s += "own " + WallLineText(l) + "\n";
  for (const ib::BoardSeq& b : k.sent) s += "sent " + ib::FormatFtnAddress(b.board) + " " + std::to_string(b.seq) + "\n";
  for (const ib::BoardSeq& b : k.boards)
    s += "board " + ib::FormatFtnAddress(b.board) + " " + std::to_string(b.seq) + "\n";
  return s;
}

// The sequence kept for a board in list, 0 when none; set puts one there.
uint64_t SeqOf(const std::vector<ib::BoardSeq>& list, const ib::FtnAddress& a) {
  for (const ib::BoardSeq& b : list)
    if (b.board == a) return b.seq;
  return 0;
}
void SetSeq(std::vector<ib::BoardSeq>& list, const ib::FtnAddress& a, uint64_t seq) {
  for (ib::BoardSeq& b : list)
    if (b.board == a) {
      b.seq = seq;
      return;
    }
  list.push_back({a, seq});
}

// The state read, changed by work, written back when work says so; the wall's lock is held.
template <typename Work>
void WithKept(Work work) {
  auto text = DoorReadFile(WallLeaguePath(), 1 << 20);
  Kept k = ParseKept(text ? *text : std::string());
  if (work(k) && !DoorReplaceFile(WallLeaguePath(), WriteKept(k)))
    Log("cannot write " + WallLeaguePath());
}

// The same under the wall's lock, which the exchange never waits long for.
template <typename Work>
void Locked(Work work) {
  DoorFileLock lock;
  if (!DoorLockFile(WallLockPath(), lock)) {
    Log(lock.busy ? "the wall is busy; the league's lines wait for the next chance"
                  : "cannot lock the wall with " + WallLockPath());
    return;
  }
  WithKept(work);
  DoorUnlockFile(lock);
}

// This board's last lines to each destination that wants them: every one, or those behind.
bool SendOwn(Kept& k, bool onlyBehind) {
  if (k.own.empty()) return false;
  ib::Packet p{wallLeague.setting.league, wallLeague.setting.address, wallLeague.setting.board, k.seq, {}};
  for (const WallLine& l : k.own) p.lines.push_back("line " + WallLineText(l));
  const std::string bytes = ib::WritePacket(kWallKind, p);
  bool changed = false;
  for (const ib::FtnAddress& to : ib::Destinations(wallLeague.setting)) {
    if (onlyBehind && SeqOf(k.sent, to) >= k.seq) continue;
    if (!ib::SendPacket(kWallKind, wallLeague.setting, p.from, to, p.seq, bytes)) continue;
    SetSeq(k.sent, to, k.seq);
    changed = true;
  }
  return changed;
}

// The packets that arrived: their lines newer than the newest taken from their board join the
// wall, with the board's name, oldest first.
bool TakeIn(Kept& k) {
  std::vector<ib::BoardSeq> newest = k.boards;
  const std::vector<ib::Packet> taken = ib::TakeInPackets(kWallKind, wallLeague.setting, newest, ib::SeqLimit());
  if (taken.empty()) return false;
  auto file = DoorReadFileTail(WallPath(), kWallFileMax);
  std::vector<WallEntry> wall = file ? ReadWall(*file) : std::vector<WallEntry>{};
  for (const ib::Packet& p : taken) {
    const uint64_t before = SeqOf(k.boards, p.from);
    for (const std::string& text : p.lines) {
      WallLine l;
      if (!ParseWallLine(std::string_view(text).substr(5), l) || l.seq <= before) continue;
      std::string date = Harmless(l.date);  // an '@' would start the board's name in the file
      std::replace(date.begin(), date.end(), '@', '?');
      wall = AddEntry(std::move(wall), {date, Harmless(l.name), Harmless(l.text), p.board});
    }
    SetSeq(k.boards, p.from, p.seq);
  }
  bool busy = false;
  if (!DoorReplaceFile(WallPath(), WriteWall(wall), &busy))
    Log("cannot write the wall " + WallPath() + "; the league's lines are lost");
  return true;
}

}  // namespace

const ib::PacketKind kWallKind = {"oneliners", "Oneliners wall", 1, ".owl",
                                  "Oneliners: ", "wall", kWallLeagueLines, GoodPacketLine};

std::string WallLeaguePath() { return DoorDataDir(kPackage, kWallFile) + "oneliners-league.dat"; }

void ResetWallLeague() { wallLeague = WallLeague{}; }

// The setting first: a fault leaves the league off for the whole run.
void StartWallLeague() {
  wallLeague = WallLeague{};
  const std::string file = bixo::platform::GetEnv("ONELINERS_LEAGUE");
  if (file.empty()) return;
  std::string why;
  ib::Setting s;
  if (!ib::LoadSetting(file, s, why)) {
    Log("the setting " + Harmless(file) + ": " + Harmless(why) + "; the wall runs without the league");
    return;
  }
  wallLeague.active = true;
  wallLeague.setting = std::move(s);
  Locked([](Kept& k) {
    bool changed = TakeIn(k);
    return SendOwn(k, true) || changed;
  });
}

void TakeInWallLeague() {
  if (wallLeague.active) Locked([](Kept& k) { return TakeIn(k); });
}

// The caller's line, as the wall saved it, with a new sequence.
void WallLineLeft(const std::string& date, const std::string& name, const std::string& text) {
  if (!wallLeague.active) return;
  WithKept([&](Kept& k) {
    k.seq = ib::NextSeq(k.seq);
    std::string n = Harmless(name).substr(0, kNameMax), t = Harmless(text).substr(0, kTextMax);
    if (n.empty()) n = "?";
    if (t.empty()) return false;
    k.own.push_back({k.seq, Harmless(date).substr(0, 10), n, t});
    if (k.own.size() > kWallLeagueLines) k.own.erase(k.own.begin());
    SendOwn(k, false);
    return true;
  });
}

}  // namespace oneliners
