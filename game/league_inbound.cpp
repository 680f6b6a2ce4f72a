// The inbound side of the league: the checks in their order, then the file's board replaced.
#include "game/league_inbound.h"

#include <algorithm>

#include <bixo/door/session/door_log.h>
#include "game/league_key.h"
#include "game/league_outbound.h"
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>

namespace game {

namespace {

constexpr std::string_view kPrefix = "raptoets-";

void Log(const std::string& text) { bixo::door::session::WriteLog("League: " + text); }

// On the hub: a member's file, as it came (signed again for each), to every other member.
void PassOn(const LeagueSetting& s, std::string_view bytes) {
  std::string_view body, mac;
  SplitLeagueSignature(bytes, body, mac);
  bytes = body;
  LeagueFile f;
  if (ParseLeagueFile(bytes, f) != LeagueParse::Ok) return;
  for (const FtnAddress& to : s.members)
    if (!(to == f.from)) SendLeagueFile(s, f.from, to, f.seq, bytes);
}

}  // namespace

// The form, the league, the sender, its key, the sequence.
LeagueIntake TakeInLeagueBytes(std::string_view bytes, const LeagueSetting& s, LeagueKept& kept,
                               uint64_t seqLimit) {
  LeagueFile f;
  if (bytes.size() > kLeagueFileMax) return {LeagueVerdict::Refused, "too large"};
  std::string_view body, mac;
  const bool signedFile = SplitLeagueSignature(bytes, body, mac);
  LeagueParse p = ParseLeagueFile(body, f);
  if (p != LeagueParse::Ok) return {LeagueVerdict::Refused, std::string(LeagueParseText(p))};
  const std::string from = FormatFtnAddress(f.from);
  if (f.league != s.league)
    return {LeagueVerdict::OtherLeague, "of another league, " + bixo::util::Harmless(f.league)};
  if (f.from == s.address) return {LeagueVerdict::FromItself, "from this board's own address"};
  if (!KnownLeagueSender(s, f.from))
    return {LeagueVerdict::UnknownSender, "from " + from + ", not a board of the setting"};
  if (!s.keys.empty()) {
    const FtnAddress via = LeagueCarrier(s, f.from);
    const std::string* key = LeagueKeyOf(s, via);
    const std::string whose = via == f.from ? "its" : FormatFtnAddress(via) + "'s";
    if (!signedFile)
      return {LeagueVerdict::BadKey, "from " + from + " without a keyed checksum; the league has keys"};
    if (!key || !LeagueMacMatches(*key, body, mac))
      return {LeagueVerdict::BadKey, "from " + from + ", its keyed checksum not made with " + whose +
                                         " key (a forgery, or a key that differs)"};
  }
  if (f.seq > seqLimit)
    return {LeagueVerdict::FromTheFuture, "sequence " + std::to_string(f.seq) + " of " + from +
                                              " is more than a day ahead of this board's clock"};
  auto board = std::find_if(kept.boards.begin(), kept.boards.end(),
                            [&](const LeagueBoard& b) { return b.address == f.from; });
  if (board != kept.boards.end() && f.seq <= board->seq)
    return {LeagueVerdict::NotNewer, "sequence " + std::to_string(f.seq) + " of " + from +
                                         " is not newer than " + std::to_string(board->seq)};
  LeagueBoard b{f.from, f.seq, bixo::util::Harmless(f.board), {}};
  for (const LeagueEntry& e : f.entries)
    b.entries.push_back({bixo::util::Harmless(e.name), e.score, e.date});
  std::string took = "the top 10 of " + b.name + " (" + from + "), sequence " + std::to_string(f.seq);
  if (board != kept.boards.end()) *board = std::move(b);
  else kept.boards.push_back(std::move(b));
  return {LeagueVerdict::Taken, took};
}

// "raptoets-" at the front, whatever its case, and only letters, digits, dots, dashes and
// underscores: the name came from the other side, and a backslash would be a separator to the
// file layer's DOS paths.
bool IsLeagueFileName(std::string_view name) {
  if (name.size() <= kPrefix.size() || name.size() > 100) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '.' || c == '-' || c == '_'))
      return false;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kPrefix[i]) return false;
  }
  return true;
}

// Sorted by name, so the files of one board come in the order they were made.
bool TakeInInbound(const LeagueSetting& s, LeagueKept& kept, uint64_t seqLimit) {
  bool changed = false;
  std::string dir = s.inbound + "/";
  for (const std::string& name : bixo::platform::PlainFilesIn(s.inbound)) {
    if (!IsLeagueFileName(name)) continue;
    const std::string path = dir + name;
    const std::string shown = bixo::util::Harmless(name);
    auto bytes = bixo::platform::ReadFileBytes(path, kLeagueFileMax + 1);
    if (!bytes) {
      Log("cannot read " + dir + shown);
      continue;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    LeagueIntake in = TakeInLeagueBytes(text, s, kept, seqLimit);
    if (in.verdict == LeagueVerdict::Taken) {
      changed = true;
      Log("took in " + in.why + " from " + shown);
      if (LeagueHub(s)) PassOn(s, text);
    } else {
      Log("skipped " + shown + ": " + in.why);
    }
    if (!bixo::platform::DeleteFile(path)) Log("cannot remove " + dir + shown);
  }
  return changed;
}

}  // namespace game
