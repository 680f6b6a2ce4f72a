// Finding the BBS's files: a name is looked for in StartDir, then in RaSystemDir; DOS paths go
// through platform::MapPath, which also matches names without regard to case.
#include "door/core/ra_paths.h"

#include <cstdint>

#include "door/core/library_state_internal.h"
#include <bixo/util/text_helpers.h>

namespace bixo::door::core {

namespace {

// A path from the root, or with a drive letter.
bool IsAbsoluteDos(std::string_view p) {
  if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
  return p.size() >= 2 && p[1] == ':';
}

}  // namespace

// The system directory for look-ups; an empty one means the directory the door started in.
std::string SystemDirOrStart() { return Lib.RaSystemDir.empty() ? Lib.StartDir : Lib.RaSystemDir; }

// Opens one candidate path after mapping it onto the Linux file system.
int OpenMapped(const std::string& dosPath, platform::Access access, platform::Share share) {
  return platform::OpenFile(platform::MapPath(dosPath), access, share, platform::Create::No);
}

// Tries the name in StartDir, then in RaSystemDir (when one is known).
int OpenRaFile(std::string_view name, platform::Access access, platform::Share share) {
  int fd = OpenMapped(Lib.StartDir + std::string(name), access, share);
  if (fd < 0 && !Lib.RaSystemDir.empty())
    fd = OpenMapped(Lib.RaSystemDir + std::string(name), access, share);
  return fd;
}

// Reads in a loop, since a read may return less than asked.
long ReadUpTo(int fd, void* buf, size_t max) {
  size_t got = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (got < max) {
    long n = platform::ReadBytes(fd, p + got, max - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  return long(got);
}

constexpr size_t kLineSkipLimit = 65536;

// Splits a text file into lines; CR LF, a lone CR and a lone LF each end one line.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view path, size_t maxLines,
                                                      size_t maxLen) {
  int fd = platform::OpenFile(platform::MapPath(path), platform::Access::Read,
                              platform::Share::DenyNone, platform::Create::No);
  if (fd < 0) return std::nullopt;
  std::vector<std::string> lines;
  std::string cur;
  bool afterCr = false, pendingLine = false, failed = false;
  uint8_t buf[512];
  // A line's rest beyond maxLen is skipped, but not for ever: past this much the file counts
  // as ended, so a huge file with no line ends cannot keep the door reading.
  const size_t limit = maxLines * (maxLen + kLineSkipLimit);
  size_t total = 0;
  while (lines.size() < maxLines && total < limit) {
    long n = platform::ReadBytes(fd, buf, sizeof buf);
    if (n > 0) total += size_t(n);
    if (n < 0) { failed = true; break; }
    if (n == 0) break;
    for (long i = 0; i < n && lines.size() < maxLines; ++i) {
      char c = char(buf[i]);
      if (c == '\n' && afterCr) { afterCr = false; continue; }
      afterCr = (c == '\r');
      if (c == '\r' || c == '\n') {
        lines.push_back(cur);
        cur.clear();
        pendingLine = false;
        continue;
      }
      if (cur.size() < maxLen) cur.push_back(c);
      pendingLine = true;
    }
  }
  platform::CloseFile(fd);
  if (failed) return std::nullopt;
  if (pendingLine && lines.size() < maxLines) lines.push_back(cur);
  return lines;
}

// Relative directories count from the start directory, as DOS's FExpand did from the current one.
std::string FullDosPath(std::string_view dir) {
  if (dir.empty()) return Lib.StartDir;
  if (IsAbsoluteDos(dir)) return std::string(dir);
  return Lib.StartDir + std::string(dir);
}

// The directory mapped onto the Linux file system, with a slash at its end.
std::string LinuxDir(std::string_view dir) {
  std::string trimmed = util::Trim(dir);
  if (trimmed.empty()) return {};
  return WithSlash(platform::MapPath(FullDosPath(trimmed)));
}

// A '/' added unless there is one already.
std::string WithSlash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

}  // namespace bixo::door::core
