// The outbound side of the league. The file is written whole before its name goes into the
// flow file, is never touched again, and the flow file is only appended to, with the busy flag
// held, so the mailer never sees half of either.
#include "game/league_outbound.h"

#include <unistd.h>

#include <cerrno>

#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>
#include "game/league_key.h"

namespace game {

namespace {

// A flag is stale when the process it names is gone from this host, or, without a number in
// it (or with one that a new process may have taken), after kStaleBusySeconds as mailers judge.
bool StaleFlag(std::string_view held, long long ageSeconds) {
  if (ageSeconds >= kStaleBusySeconds) return true;
  size_t i = 0;
  while (i < held.size() && (held[i] == ' ' || held[i] == '\t')) ++i;
  long pid = 0;
  size_t digits = 0;
  for (; i < held.size() && held[i] >= '0' && held[i] <= '9' && digits < 10; ++i, ++digits)
    pid = pid * 10 + (held[i] - '0');
  if (digits == 0 || digits == 10) return false;
  return !bixo::platform::ProcessAlive(pid);
}

void Log(const std::string& text) { bixo::door::session::WriteLog("League: " + text); }

// Why an entry of the outbound could not be used; a link is named as one.
std::string Why(const std::string& path, int err) {
  if (err == ELOOP) return "it is a link, which the door does not follow";
  return bixo::platform::FailureReason(path, err);
}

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
  bixo::platform::FileStamp flag;
  switch (bixo::platform::TakeFlagFile(stem + ".bsy", std::to_string(getpid()) + "\n", StaleFlag,
                                       flag)) {
    case bixo::platform::FlagTake::Taken: break;
    case bixo::platform::FlagTake::Held:
      Log(where + " is busy; the newest top 10 goes at the next chance");
      return false;
    case bixo::platform::FlagTake::Failed: {
      const int err = errno;
      Log("cannot write the outbound " + dir + " for " + where + ": " + Why(stem + ".bsy", err));
      return false;
    }
  }
  const std::string file = dir + LeagueOutName(from, to, seq);
  // In a league with keys each destination's copy carries the checksum of the key it shares.
  const std::string* key = LeagueKeyOf(s, to);
  bool ok = bixo::platform::CreateNewFile(file, key ? SignLeagueFile(bytes, *key) : std::string(bytes));
  if (!ok) {
    Log("cannot write " + file);
  } else if (!bixo::platform::AppendWholeLine(stem + ".flo", "^" + file)) {
    const int err = errno;
    Log("cannot announce " + file + " in " + stem + ".flo: " + Why(stem + ".flo", err));
    bixo::platform::DeleteFile(file);
    ok = false;
  }
  if (!bixo::platform::DropFlagFile(stem + ".bsy", flag))
    Log("the busy flag " + stem + ".bsy is no longer this door's; left as it is");
  return ok;
}

}  // namespace game
