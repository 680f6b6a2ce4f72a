// The league's module: start-up, the sending after a changed table, the taking in, and the
// league's top 10. Every use of the state file holds raptoets-league.lck; a lock that cannot be
// had is logged and the league waits for the next chance, never the game.
#include "game/league.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <bixo/platform/door_state.h>
#include <bixo/door/console/door_files.h>
#include <bixo/door/interbbs/exchange.h>
#include <bixo/door/session/door_log.h>
#include "game/game_files.h"
#include "game/league_inbound.h"
#include "game/score_file.h"
#include "game/score_table.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>

namespace game {

LeagueModule league;
BIXO_DOOR_STATE(league);

namespace {

void Log(const std::string& text) { bixo::door::session::WriteLog("League: " + text); }

// The state file under its lock: read, changed by work, written back when work says so.
template <typename Work>
void WithKept(Work work) {
  bixo::door::console::DoorFileLock lock;
  if (!bixo::door::console::DoorLockFile(LeagueLockPath(), lock)) {
    Log(lock.busy ? "the league state is busy; left for the next chance"
                  : "cannot lock " + LeagueLockPath());
    return;
  }
  auto text = bixo::door::console::DoorReadFile(LeagueStatePath(), 1 << 20);
  LeagueKept kept = ParseLeagueKept(text ? *text : std::string(), league.setting.league);
  if (work(kept) && !bixo::door::console::DoorReplaceFile(LeagueStatePath(), WriteLeagueKept(kept)))
    Log("cannot write " + LeagueStatePath());
  bixo::door::console::DoorUnlockFile(lock);
}

// The local table's entries with a name, each with the date kept for it when it was sent
// before (the same name and score), else today's.
std::vector<LeagueEntry> OwnEntries(const std::vector<LeagueEntry>& before) {
  std::vector<LeagueEntry> out;
  std::vector<bool> used(before.size(), false);
  for (int i = 1; i <= 10; ++i) {
    std::string name = bixo::util::Harmless(ScoreName(i));
    if (name.empty()) continue;
    LeagueEntry e{name, ScoreValue(i), LeagueToday()};
    for (size_t k = 0; k < before.size(); ++k)
      if (!used[k] && before[k].name == e.name && before[k].score == e.score) {
        used[k] = true;
        e.date = before[k].date;
        break;
      }
    out.push_back(e);
  }
  return out;
}

// The sequence last sent to a destination, 0 when none.
uint64_t SentTo(const LeagueKept& kept, const FtnAddress& to) {
  for (const LeagueSent& s : kept.sent)
    if (s.to == to) return s.seq;
  return 0;
}

// Whether a destination has not had the newest file made.
bool AnyBehind(const LeagueKept& kept) {
  for (const FtnAddress& a : LeagueDestinations(league.setting))
    if (SentTo(kept, a) < kept.seq || kept.seq == 0) return true;
  return false;
}

// A new file of the local table: its sequence and entries kept, so that whoever sends it (this
// run, another node, the next run) sends these bytes and no destination counts as having it.
void MakeTable(LeagueKept& kept) {
  kept.seq = NextLeagueSeq(kept.seq);
  kept.own = OwnEntries(kept.own);
}

// The newest file made to each destination behind it, written once and handed to each (signed
// for each with a key of its own). Returns whether kept changed.
bool SendBehind(LeagueKept& kept) {
  if (kept.seq == 0) return false;
  LeagueFile f;
  f.league = league.setting.league;
  f.from = league.setting.address;
  f.board = league.setting.board;
  f.seq = kept.seq;
  f.entries = kept.own;
  std::string bytes;
  bool changed = false;
  for (const FtnAddress& a : LeagueDestinations(league.setting)) {
    if (SentTo(kept, a) >= kept.seq) continue;
    if (bytes.empty()) bytes = WriteLeagueFile(f);
    if (!bixo::door::interbbs::SendPacket(kLeagueKind, league.setting, f.from, a, f.seq, bytes))
      continue;
    auto s = std::find_if(kept.sent.begin(), kept.sent.end(),
                          [&](const LeagueSent& x) { return x.to == a; });
    if (s != kept.sent.end()) s->seq = f.seq;
    else kept.sent.push_back({a, f.seq});
    changed = true;
  }
  return changed;
}

// The local table as raptoets.sco holds it now, read without making it (and without its lock:
// the file is replaced whole); false when it is missing or short (the game's own look at it
// reports the fault).
bool ReadLocalTable() {
  auto sco = bixo::door::console::DoorReadFile(ScoreFilePath(), kScoreRecordSize);
  if (!sco || sco->size() != kScoreRecordSize) return false;
  std::memcpy(scoreTable.record.data(), sco->data(), kScoreRecordSize);
  return true;
}

// A table that differs from the newest file made (a game's end, here or on another node, that
// has not been sent yet) gets a new file for every destination; a destination left behind
// (busy, or a door that ended before it sent) gets a new one too, never one whose name an
// unfinished send may have used. Returns whether kept changed.
bool CatchUp(LeagueKept& kept, bool haveTable) {
  if (!haveTable || (OwnEntries(kept.own) == kept.own && !AnyBehind(kept))) return false;
  MakeTable(kept);
  SendBehind(kept);
  return true;
}

}  // namespace

// Not in use, nothing read.
void ResetLeague() { league = LeagueModule{}; }

// The setting first: a fault leaves the league off for the whole run.
void StartLeague() {
  league = LeagueModule{};
  const std::string file = bixo::platform::GetEnv("RAPTOETS_LEAGUE");
  if (file.empty()) return;
  std::string why;
  LeagueSetting s;
  if (!bixo::door::interbbs::LoadSetting(file, s, why)) {
    Log("the setting " + bixo::util::Harmless(file) + ": " + bixo::util::Harmless(why) +
        "; the game runs without the league");
    return;
  }
  league.active = true;
  league.setting = std::move(s);
  const bool haveTable = ReadLocalTable();
  WithKept([&](LeagueKept& kept) {
    const bool changed = TakeInInbound(league.setting, kept, LeagueSeqLimit());
    return CatchUp(kept, haveTable) || changed;
  });
}

bool LeagueActive() { return league.active; }

// The game's end itself touches no file of the league: the table just saved is sent from the
// door's next wait, after the menu is on the caller's screen, or at the door's end. A door that
// ends before (killed, a run-time error) leaves a table that differs from the newest file made,
// which the next start sends.
void LeagueTableChanged() {
  if (!league.active) return;
  bixo::door::interbbs::RunWhenIdle(&LeagueSendBehind);
}

// The table as saved last (here or on another node, whichever was later) against what was
// made, under the lock.
void LeagueSendBehind() {
  if (!league.active) return;
  const bool haveTable = ReadLocalTable();
  WithKept([&](LeagueKept& kept) { return CatchUp(kept, haveTable); });
}

// Under the lock, each file once.
void TakeInLeague() {
  if (!league.active) return;
  WithKept([](LeagueKept& kept) { return TakeInInbound(league.setting, kept, LeagueSeqLimit()); });
}

// Every board's entries and the local table, best first.
std::vector<LeagueRow> LeagueTopTen() {
  std::vector<LeagueRow> rows;
  if (!league.active) return rows;
  LeagueKept kept;
  WithKept([&](LeagueKept& k) {
    kept = k;
    return false;
  });
  for (const LeagueEntry& e : OwnEntries(kept.own))
    rows.push_back({e.name, league.setting.board, e.date, e.score});
  for (const LeagueBoard& b : kept.boards) {
    if (b.address == league.setting.address || !KnownLeagueSender(league.setting, b.address))
      continue;
    for (const LeagueEntry& e : b.entries) rows.push_back({e.name, b.name, e.date, e.score});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const LeagueRow& a, const LeagueRow& b) {
    return a.score != b.score ? a.score > b.score : a.date < b.date;
  });
  if (rows.size() > kLeagueEntries) rows.resize(kLeagueEntries);
  return rows;
}

std::string LeagueStatePath() { return bixo::platform::MapPath(ScoreDir() + "raptoets-league.dat"); }
std::string LeagueLockPath() { return bixo::platform::MapPath(ScoreDir() + "raptoets-league.lck"); }

// YYYY-MM-DD of the local clock.
std::string LeagueToday() {
  bixo::platform::DateTime t = bixo::platform::Now();
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", t.year % 10000, t.month, t.day);
  return b;
}

// The InterBBS layer's clock.
uint64_t NextLeagueSeq(uint64_t last) { return bixo::door::interbbs::NextSeq(last); }
uint64_t LeagueSeqLimit() { return bixo::door::interbbs::SeqLimit(); }

}  // namespace game
