// The outbound side of the league. The file is written whole before its name goes into the
// flow file, is never touched again, and the flow file is only appended to, with the busy flag
// held, so the mailer never sees half of either.
#include "game/league_outbound.h"

#include <unistd.h>

#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>

namespace game {

namespace {

// Makes the busy flag; a stale one is taken over once.
bool TakeBusyFlag(const std::string& bsy) {
  const std::string pid = std::to_string(getpid()) + "\n";
  if (bixo::platform::CreateNewFile(bsy, pid)) return true;
  if (bixo::platform::SecondsSinceChange(bsy) < kStaleBusySeconds) return false;
  bixo::platform::DeleteFile(bsy);
  return bixo::platform::CreateNewFile(bsy, pid);
}

void Log(const std::string& text) { bixo::door::session::WriteLog("League: " + text); }

}  // namespace

// From, to and the sequence: no two files of this board share a name.
std::string LeagueOutName(const FtnAddress& from, const FtnAddress& to, uint64_t seq) {
  return "raptoets-" + FtnAddressInName(from) + "-to-" + FtnAddressInName(to) + "-" +
         std::to_string(seq) + ".rtl";
}

// Busy flag, new file, flow line, busy flag away.
bool SendLeagueFile(const LeagueSetting& s, const FtnAddress& from, const FtnAddress& to,
                    uint64_t seq, std::string_view bytes) {
  const std::string where = FormatFtnAddress(to);
  std::string dir = OutboundDirFor(s.outbound, s.address.zone, to);
  // Another zone's outbound (and a point's directory below it) may not exist yet.
  if (to.point) bixo::platform::MakeDirectory(OutboundDirFor(s.outbound, s.address.zone, {to.zone, 0, 0, 0}));
  if (!bixo::platform::MakeDirectory(dir)) {
    Log("cannot make the outbound " + dir + " for " + where);
    return false;
  }
  dir = bixo::platform::MapPath(dir);
  if (dir.back() != '/') dir += '/';
  const std::string stem = dir + FlowStem(to);
  if (!TakeBusyFlag(stem + ".bsy")) {
    Log(where + " is busy; the newest top 10 goes at the next chance");
    return false;
  }
  const std::string file = dir + LeagueOutName(from, to, seq);
  bool ok = bixo::platform::CreateNewFile(file, bytes);
  if (!ok) {
    Log("cannot write " + file);
  } else if (!bixo::platform::AppendToFile(stem + ".flo", "^" + file + "\n")) {
    Log("cannot announce " + file + " in " + stem + ".flo");
    bixo::platform::DeleteFile(file);
    ok = false;
  }
  bixo::platform::DeleteFile(stem + ".bsy");
  return ok;
}

}  // namespace game
