// The inbound side of the league: the InterBBS layer's checks, then the file's board replaced.
#include "game/league_inbound.h"

#include <algorithm>

#include <bixo/util/text_helpers.h>

namespace game {

namespace {

namespace ib = bixo::door::interbbs;

// The newest sequence kept of each board.
std::vector<ib::BoardSeq> Newest(const LeagueKept& kept) {
  std::vector<ib::BoardSeq> out;
  for (const LeagueBoard& b : kept.boards) out.push_back({b.address, b.seq});
  return out;
}

// A board's entry replaced (or added) by the packet taken, its names made harmless.
void Keep(LeagueKept& kept, const ib::Packet& p) {
  const LeagueFile f = LeagueFileOf(p);
  LeagueBoard b{f.from, f.seq, f.board, {}};
  for (const LeagueEntry& e : f.entries)
    b.entries.push_back({bixo::util::Harmless(e.name), e.score, e.date});
  auto board = std::find_if(kept.boards.begin(), kept.boards.end(),
                            [&](const LeagueBoard& x) { return x.address == f.from; });
  if (board != kept.boards.end()) *board = std::move(b);
  else kept.boards.push_back(std::move(b));
}

}  // namespace

// The layer's judgement, then the board kept.
LeagueIntake TakeInLeagueBytes(std::string_view bytes, const LeagueSetting& s, LeagueKept& kept,
                               uint64_t seqLimit) {
  ib::Judgement j = ib::JudgePacket(kLeagueKind, bytes, s, Newest(kept), seqLimit);
  if (j.verdict == LeagueVerdict::Taken) Keep(kept, j.packet);
  return {j.verdict, j.why};
}

// Each file taken in replaces its board's entry, in the order they were taken.
bool TakeInInbound(const LeagueSetting& s, LeagueKept& kept, uint64_t seqLimit) {
  std::vector<ib::BoardSeq> newest = Newest(kept);
  const std::vector<ib::Packet> taken = ib::TakeInPackets(kLeagueKind, s, newest, seqLimit);
  for (const ib::Packet& p : taken) Keep(kept, p);
  return !taken.empty();
}

}  // namespace game
