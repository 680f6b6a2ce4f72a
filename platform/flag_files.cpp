// Busy flags and flow lines of a mailer's outbound. A flag is a file made with exclusive
// create; who made it is known by the file itself (device and inode) rather than its name, so a
// flag that another process put in its place is never removed. A stale flag is taken over under
// an flock on the old file, so of two processes that find it stale only one replaces it. A flow
// line is appended whole or not at all: a failed write is cut back off. Paths are Linux paths
// taken as they are: the outbound's names are the mailer's own, and matching each new name
// without regard to case would read the whole outbound, hundreds of files, for every one.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <bixo/platform/files.h>
#include "platform/mail_files.h"
#include "platform/shared_files.h"

namespace bixo::platform {

namespace {

// Every byte with one write where the system allows it; false with errno on a failure.
bool WriteEvery(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// Exclusive create without following a link; the stamp of what was made.
bool CreateStamped(const std::string& path, std::string_view bytes, FileStamp& stamp) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && WriteEvery(fd, bytes);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(path.c_str());
    errno = err;
    return false;
  }
  stamp = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

}  // namespace

// The flag made, or the one there judged and, when stale, replaced under its lock.
FlagTake TakeFlagFile(std::string_view path, std::string_view bytes,
                      bool (*stale)(std::string_view held, long long ageSeconds), FileStamp& stamp) {
  const std::string mapped(path);
  if (mapped.empty()) return FlagTake::Failed;
  if (CreateStamped(mapped, bytes, stamp)) return FlagTake::Taken;
  if (errno != EEXIST) return FlagTake::Failed;
  int fd = open(mapped.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A link (ELOOP) is never the mailer's flag, nor ours to remove: the destination is busy.
    return errno == ENOENT || errno == ELOOP ? FlagTake::Held : FlagTake::Failed;
  }
  FlagTake result = FlagTake::Held;
  struct stat held, now;
  // Only one process judges a flag at a time, and only the flag still under the name.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
      lstat(mapped.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
    char buf[64];
    ssize_t n = read(fd, buf, sizeof buf);
    long long age = (long long)time(nullptr) - (long long)held.st_mtime;
    if (n >= 0 && stale(std::string_view(buf, size_t(n)), age < 0 ? 0 : age) &&
        unlink(mapped.c_str()) == 0)
      result = CreateStamped(mapped, bytes, stamp) ? FlagTake::Taken : FlagTake::Held;
  }
  close(fd);
  return result;
}

// Removed only while the name still holds the file that was made.
bool DropFlagFile(std::string_view path, const FileStamp& stamp) {
  const std::string mapped(path);
  struct stat st;
  if (mapped.empty() || lstat(mapped.c_str(), &st) != 0) return false;
  if (uint64_t(st.st_dev) != stamp.dev || uint64_t(st.st_ino) != stamp.ino) return false;
  return unlink(mapped.c_str()) == 0;
}

// kill with no signal: EPERM is a process of another user, living all the same.
bool ProcessAlive(long pid) {
  if (pid <= 0 || pid != long(pid_t(pid))) return false;
  return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// One write on an O_APPEND descriptor after a look at the last byte; cut back on failure.
bool AppendWholeLine(std::string_view path, std::string_view line) {
  const std::string mapped(path);
  if (mapped.empty()) return false;
  // A flow file that this door makes is given group read and write in an outbound that the
  // group shares, so that another door user (and the mailer) can append to it and empty it.
  // There an existing one with a second name (a hard link planted by a member) is not used.
  const int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  const DirSharing sharing = SharingOf(mapped);
  int fd = open(mapped.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    ShareNewFile(fd, sharing);
  } else if (errno == EEXIST) {
    fd = open(mapped.c_str(), flags);
    if (fd >= 0 && sharing.shared && !FitForShared(fd, sharing, true) && IsRegularFile(fd)) {
      close(fd);
      errno = EPERM;
      return false;
    }
  }
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const off_t before = st.st_size;
  std::string text;
  char last = '\n';
  if (before > 0 && pread(fd, &last, 1, before - 1) != 1) last = '\n';
  text.reserve(line.size() + 2);
  if (last != '\n') text.push_back('\n');
  text.append(line.data(), line.size());
  if (text.empty() || text.back() != '\n') text.push_back('\n');
  bool ok = WriteEvery(fd, text);
  int err = errno;
  if (!ok && ftruncate(fd, before) != 0) {
  }  // nothing more to be done: the write's error is the one to report
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) errno = err;
  return ok;
}

}  // namespace bixo::platform
