// The node presence files every line shares: USERON.BBS (214-byte records, one per line, found
// once at start-up and rewritten only at the door's own index), USERDOES.n (one line saying
// what the caller on node n does; exists while the door runs on a multi-line system) and
// PAGESTAT.RA (the sysop's paging switch, a decimal number on the first line). All live in the
// RemoteAccess system directory, USERDOES.n in the semaphore directory when one is set.
#include "door/session/node_files.h"

#include <cstdlib>

#include <bixo/door/core/clock_text.h>
#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include <bixo/platform/run_errors.h>
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"

namespace bixo::door::session {

using core::BbsKindType;
using core::ExitInfo;
using core::FullDosPath;
using core::Lib;
using core::RaConfig;
using core::ReadTextLines;
using core::ReadUpTo;
using core::SystemDirOrStart;
using core::UserOnRecordType;

NodeFilesState nodeFiles;
BIXO_STATE(nodeFiles);

namespace {

constexpr size_t kUserOnSize = UserOnRecordType::kSize;

std::string UserOnPath() { return platform::MapPath(SystemDirOrStart() + "UserOn.BBS"); }
std::string PageStatPath() { return platform::MapPath(SystemDirOrStart() + "PageStat.RA"); }

// USERDOES.n of this node: in the semaphore directory when CONFIG.RA names one.
std::string UserDoesPath() {
  std::string sem = RaConfig().SemaphoreDir();
  std::string dir = sem.empty() ? SystemDirOrStart() : FullDosPath(util::AddBackslash(sem));
  return platform::MapPath(dir + "UserDoes." + util::NumStr(Lib.NodeNumber));
}

// 0-9, a-f, A-F.
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A whole number as the run-time library's Val takes it (sign, decimal or "$" and hex digits,
// no blanks, within 32 bits); false for anything else.
bool ParseWholeNumber(const std::string& s, int32_t& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (hex) {
      if (!IsHexDigit(c)) return false;
      v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    } else {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v > 0xFFFFFFFFLL) return false;
  }
  if (!hex && v > 0x7FFFFFFFLL + (neg ? 1 : 0)) return false;
  out = int32_t(uint32_t(neg ? -v : v));
  return true;
}

}  // namespace

// No record found, index 0: the state before start-up.
void ResetNodeFiles() { nodeFiles = NodeFilesState{}; }

constexpr int32_t kUserOnMaxRecords = 65536;

// Looks the caller up in USERON.BBS by exact name; the last matching record gives the node.
void FindUserOn() {
  if (Lib.BbsKind != BbsKindType::RemoteAccess) return;
  int fd = platform::OpenFile(UserOnPath(), platform::Access::Read, platform::Share::DenyNone,
                              platform::Create::No);
  if (fd < 0) return;
  const std::string name = ExitInfo().UserName();
  UserOnRecordType rec;
  // One record per line of the BBS: far fewer than this, so a huge file ends the search.
  for (int32_t index = 0; index < kUserOnMaxRecords &&
                          ReadUpTo(fd, rec.bytes.data(), kUserOnSize) == long(kUserOnSize);
       ++index) {
    if (rec.Name() != name) continue;
    Lib.NodeNumber = rec.Line();
    nodeFiles.UserOnIndex = index;
    nodeFiles.UserOnRecord = rec;
    nodeFiles.UserOnFound = true;
  }
  platform::CloseFile(fd);
}

// Rewrites this node's USERON.BBS record with the caller's name, alias and city. Without a
// record of its own the door writes nothing: any index would belong to another line.
void UpdateUserOn() {
  if (Lib.BbsKind != BbsKindType::RemoteAccess || !nodeFiles.UserOnFound) return;
  UserOnRecordType& rec = nodeFiles.UserOnRecord;
  rec.SetStr(core::useron::Name, ExitInfo().UserName());
  rec.SetStr(core::useron::Alias, ExitInfo().UserHandle());
  rec.SetStr(core::useron::City, ExitInfo().UserLocation());
  int fd = platform::OpenFile(UserOnPath(), platform::Access::ReadWrite, platform::Share::DenyNone,
                              platform::Create::No);
  if (fd < 0) return;
  bool ok = platform::SeekTo(fd, long(nodeFiles.UserOnIndex) * long(kUserOnSize)) &&
            platform::WriteBytes(fd, rec.bytes.data(), kUserOnSize);
  ok = platform::CloseFile(fd) && ok;
  if (!ok) platform::RunError(platform::kDiskWriteError);
}

// Announces what the caller does on this node (multi-line systems only); errors are ignored.
void WriteUserDoes(std::string_view text) {
  if (!RaConfig().MultiLine()) return;
  std::string line = util::Cap(text, 70) + "\r\n";
  platform::ReplaceFile(UserDoesPath(), line);
}

// Removes this node's USERDOES file whatever the multi-line flag; errors are ignored.
void DeleteUserDoes() { platform::DeleteFile(UserDoesPath()); }

// The paging status: 1 (paging hours), 2 (never) or 3 (always); 1 when the file is missing or
// its first line is not a number.
uint8_t ReadPageStat() {
  std::string path = PageStatPath();
  int probe = platform::OpenFile(path, platform::Access::Read, platform::Share::DenyNone,
                                 platform::Create::No);
  if (probe < 0) return 1;
  platform::CloseFile(probe);
  auto lines = ReadTextLines(path, 1, 255);
  if (!lines) platform::RunError(platform::kDiskReadError);
  int32_t v = 0;
  if (lines->empty() || !ParseWholeNumber(lines->front(), v)) return 1;
  return uint8_t(v);
}

// Replaces PAGESTAT.RA with the status as one decimal line.
void WritePageStat(uint8_t status) {
  if (!platform::ReplaceFile(PageStatPath(), util::NumStr(status) + "\r\n"))
    platform::RunError(platform::kDiskWriteError);
}

// Whether the sysop may be paged now: the switch, or for status 1 (and any unknown status) the
// day's paging hours, both limits exclusive, compared as HH:MM texts.
bool SysopAvailable() {
  int day = platform::Now().dayOfWeek;
  if (day < 0 || day > 6) day = 0;
  uint8_t s = ReadPageStat();
  if (s == 2) return false;
  if (s == 3) return true;
  std::string start = RaConfig().PagingStart(day), end = RaConfig().PagingEnd(day);
  std::string now = core::TimeString(false);
  if (start < end) return now > start && now < end;
  return now > start || now < end;
}

}  // namespace bixo::door::session
