// The outbound and inbound of the board's mailer. The file is written whole before its name
// goes into the flow file and is never touched again; the flow file is only appended to, with
// the busy flag held, so the mailer never sees half of either.
#include "door/interbbs/mail_exchange.h"

#include <unistd.h>

#include <cerrno>

#include <bixo/platform/files.h>
#include "platform/mail_files.h"

namespace bixo::door::interbbs {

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
  return !platform::ProcessAlive(pid);
}

// Why an entry of the outbound could not be used; a link is named as one.
std::string Why(const std::string& path, int err) {
  if (err == ELOOP) return "it is a link, which the door does not follow";
  return platform::FailureReason(path, err);
}

}  // namespace

// Directory, busy flag, new file, flow line, busy flag away.
SendReport SendToOutbound(std::string_view outbound, uint16_t ownZone, const FtnAddress& to,
                          std::string_view name, std::string_view bytes) {
  SendReport r;
  const std::string given = OutboundDirFor(outbound, ownZone, to);
  // Another zone's outbound (and a point's directory below it) may not exist yet.
  if (to.point)
    platform::MakeDirectory(platform::MapPath(OutboundDirFor(outbound, ownZone, {to.zone, 0, 0, 0})));
  // Mapped once; every name below it is the exchange's own, used as it is.
  std::string dir = platform::MapPath(given);
  if (dir.empty() || !platform::MakeDirectory(dir)) {
    r.result = SendResult::NoDirectory;
    r.dir = given;
    return r;
  }
  if (dir.back() != '/') dir += '/';
  r.dir = dir;
  const std::string stem = dir + FlowStem(to);
  r.flow = stem + ".flo";
  r.file = dir + std::string(name);
  platform::FileStamp flag;
  switch (platform::TakeFlagFile(stem + ".bsy", std::to_string(getpid()) + "\n", StaleFlag, flag)) {
    case platform::FlagTake::Taken: break;
    case platform::FlagTake::Held: r.result = SendResult::Busy; return r;
    case platform::FlagTake::Failed: {
      const int err = errno;
      r.result = SendResult::CannotWrite;
      r.reason = Why(stem + ".bsy", err);
      return r;
    }
  }
  if (!platform::CreateNewFile(r.file, bytes)) {
    r.result = SendResult::CannotWriteFile;
  } else if (!platform::AppendWholeLine(r.flow, "^" + r.file)) {
    const int err = errno;
    r.result = SendResult::CannotAnnounce;
    r.reason = Why(r.flow, err);
    platform::DeleteFile(r.file);
  }
  platform::DropFlagFile(stem + ".bsy", flag);
  return r;
}

bool MailDirectoryExists(std::string_view dir) { return platform::DirectoryExists(dir); }

// The prefix whatever its case, then a harmless name: it came from the other side, and a
// backslash would be a separator to the file layer's DOS paths.
bool IsPacketName(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.size() > 100) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '.' || c == '-' || c == '_'))
      return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = name[i], p = prefix[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (p >= 'A' && p <= 'Z') p = char(p - 'A' + 'a');
    if (c != p) return false;
  }
  return true;
}

// Sorted by name, so the packets of one board come in the order they were made.
std::vector<std::string> InboundFiles(std::string_view inbound, std::string_view prefix) {
  std::vector<std::string> out;
  for (std::string& name : platform::PlainFilesIn(inbound))
    if (IsPacketName(name, prefix)) out.push_back(std::move(name));
  return out;
}

}  // namespace bixo::door::interbbs
