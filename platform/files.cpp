// DOS file services over POSIX descriptors. Paths go through MapPath. Sharing modes become
// advisory flock() locks; a conflict fails the open with EACCES as a DOS sharing violation did,
// at once or, when the caller gives a wait, once the holder has kept it that long (the wait
// blocks on the lock itself: lock_wait.h):
//   DenyNone              no lock
//   DenyWrite, read only  shared lock   (readers together; no writer that locks)
//   DenyWrite, writing    exclusive lock
//   Exclusive             exclusive lock
// The lock belongs to the open file and goes with CloseFile. Descriptors are close-on-exec.
#include <bixo/platform/files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_faults.h"
#include "platform/lock_wait.h"
#include "platform/files_internal.h"
#include "platform/module_state.h"
#include "platform/shared_files.h"

namespace bixo::platform {

namespace {

// The lock a sharing mode takes for an access, or 0 for none.
int LockFor(Access access, Share share) {
  switch (share) {
    case Share::DenyNone: return 0;
    case Share::DenyWrite: return access == Access::Read ? LOCK_SH : LOCK_EX;
    case Share::Exclusive: return LOCK_EX;
  }
  return 0;
}

// Whether the last failure of an open or a replacement was another holder's lock.
bool lastSharingConflict = false;
BIXO_STATE(lastSharingConflict);

// Takes lock on fd, waiting up to waitMs for another holder (blocked on the lock itself);
// false with errno EACCES when another open still holds a conflict.
bool TakeLock(int fd, int lock, uint32_t waitMs = 0) {
  if (lock == 0) return true;
  if (WaitForLock(fd, lock, waitMs)) return true;
  if (errno == EWOULDBLOCK) {
    errno = EACCES;
    lastSharingConflict = true;
  }
  return false;
}

// The path a chain of symbolic links ends at (the path itself when it is no link); a link that
// points nowhere gives the name it points to, so a new file goes where the link expects it.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return path;
    std::string to(buf, static_cast<size_t>(n));
    if (to[0] != '/') {
      size_t slash = path.rfind('/');
      to = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + to;
    }
    path = to;
  }
  return path;
}

// Writes all of bytes to fd, through interrupted and partial writes.
bool WriteAll(int fd, const void* buf, size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The mode open(..., 0666) would give a new file under the process's umask.
mode_t NewFileMode() {
  mode_t mask = umask(0);  // umask can only be read by setting it; put it straight back
  umask(mask);
  return 0666 & ~mask;
}

// Writes bytes over the file at path in place, truncated to their length, when it is still the
// file that was (dev and inode of was): for a sticky directory, where another user's file can
// be written but not renamed over. The caller holds the file's exclusive lock.
bool RewriteInPlace(const std::string& path, const struct stat& was, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && st.st_dev == was.st_dev && st.st_ino == was.st_ino;
  if (!ok) errno = EACCES;
  ok = ok && WriteAll(fd, bytes.data(), bytes.size()) &&
       ftruncate(fd, off_t(bytes.size())) == 0 && fsync(fd) == 0;
  int e = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  errno = e;
  return ok;
}

}  // namespace

// Opens a file with a DOS sharing mode; the descriptor, or -1 with errno set.
int OpenFile(std::string_view path, Access access, Share share, Create create,
             uint32_t waitMs) {
  lastSharingConflict = false;
  std::string mapped = MapPath(path);
  if (mapped.empty()) {
    errno = ENOENT;
    return -1;
  }
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
  }
  if (create != Create::No) flags |= O_CREAT;
  // Not even a FIFO without a writer may keep the door waiting in open(); reads block again.
  // In a directory that others may write, no link is followed (shared_files.h).
  int fd = OpenInDir(mapped, flags | O_NONBLOCK);
  if (fd < 0) return -1;
  // Only a plain file counts as opened: a FIFO, device or socket in a file's place could block
  // the door or never end, and a directory is no file.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = e;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Truncate only once the lock is ours: a file that another node holds is not emptied.
  if (!TakeLock(fd, LockFor(access, share), waitMs) ||
      (create == Create::Truncate && access != Access::Read && ftruncate(fd, 0) != 0)) {
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Whether fd is a plain file (not a FIFO, device or socket).
bool IsRegularFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Opens a terminal or other device for reading and writing, without waiting and without making
// it the controlling terminal; -1 when it won't open.
int OpenDevice(std::string_view path) {
  std::string mapped(path);
  int fd = open(mapped.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads up to n bytes (less only at the end of the file); -1 on error.
long ReadBytes(int fd, void* buf, size_t n) {
  char* p = static_cast<char*>(buf);
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<long>(got);
}

// Writes all n bytes, or false.
bool WriteBytes(int fd, const void* buf, size_t n) { return WriteAll(fd, buf, n); }

// Moves to offset from the start of the file.
bool SeekTo(int fd, long offset) { return offset >= 0 && lseek(fd, offset, SEEK_SET) == offset; }

// The size of the open file, or -1.
long FileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

// Closes the file (and so releases its lock).
bool CloseFile(int fd) { return fd >= 0 && close(fd) == 0; }

// Reads at most max bytes of a whole file; nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path, size_t max, Share share) {
  int fd = OpenFile(path, Access::Read, share);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  long size = FileSize(fd);
  size_t want = max;
  if (size >= 0 && static_cast<size_t>(size) < want) want = static_cast<size_t>(size);
  bytes.resize(want);
  long got = ReadBytes(fd, bytes.data(), want);
  CloseFile(fd);
  if (got < 0) return std::nullopt;
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

// Appends bytes with a single write on an O_APPEND descriptor, so lines that several nodes
// append at once never mix; the file is created when missing.
bool AppendToFile(std::string_view path, std::string_view bytes) {
  std::string mapped = MapPath(path);
  if (mapped.empty()) return false;
  // A FIFO (whose reader may have died), device or directory in the file's place is skipped:
  // opened without waiting and left at once.
  int fd = OpenInDir(mapped, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  if (!IsRegularFile(fd)) {
    close(fd);
    errno = EINVAL;
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (close(fd) != 0) ok = false;
  return ok;
}

// Replaces a file's contents: a new file in the same directory, synced, then renamed over the
// old one, so a crash leaves either the old or the new contents and never a torn file.
//  - A symbolic link stays: the file it points to is replaced, in that file's directory. In a
//    directory that others may write no link is followed, and the old file must be fit to
//    share (shared_files.h).
//  - The old file must not be held by another open (as an exclusive open would require); its
//    mode is kept, with group read and write added in a shared directory. A read-only file (no
//    write permission bit, or none for us) is not replaced, nor is anything that is not a
//    plain file.
//  - The new file has one fixed name beside the old (".NAME.new"; ".NAME.UID.new" in a shared
//    directory, where each door user has one of its own): a replacement that dies half-way
//    leaves it behind only until the next one, which takes it over. While a replacement writes
//    it, it is locked, so a second one at the same time fails as busy.
//  - In a sticky shared directory the old file of another door user cannot be renamed over:
//    it is then rewritten in place, under the exclusive lock that readers that lock wait for.
bool ReplaceFile(std::string_view path, std::string_view bytes, uint32_t waitMs) {
  lastSharingConflict = false;
  std::string mapped = MapPath(path);
  if (mapped.empty() || mapped.back() == '/') {
    errno = ENOENT;
    return false;
  }
  const DirSharing sharing = SharingOf(mapped);
  std::string target = sharing.shared ? mapped : FollowLinks(mapped);
  mode_t mode = NewFileMode();
  // Non-blocking: a FIFO in the file's place must not hold the door in open().
  int old = open(target.c_str(),
                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | (sharing.shared ? O_NOFOLLOW : 0));
  auto fail = [&](int e, int fd = -1) {
    if (fd >= 0) close(fd);
    if (old >= 0) close(old);
    errno = e;
    return false;
  };
  struct stat oldSt{};
  if (old >= 0) {
    if (fstat(old, &oldSt) != 0) return fail(errno);
    if (!S_ISREG(oldSt.st_mode)) return fail(S_ISDIR(oldSt.st_mode) ? EISDIR : EINVAL);
    if (sharing.shared && !FitForShared(old, sharing, true)) return fail(EPERM);
    mode = oldSt.st_mode & 07777;
    // The permission bits decide for root too: a sysop's read-only table stays as it is.
    if ((mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return fail(EACCES);
    if (!TakeLock(old, LOCK_EX, waitMs)) return fail(errno);
  } else if (errno != ENOENT) {
    return fail(errno);
  }
  if (sharing.shared) mode |= S_IRGRP | S_IWGRP;
  std::string dir = DirOf(target);
  size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (dir == "/" ? "" : dir) + "/." + base +
                     (sharing.shared ? "." + std::to_string(geteuid()) : std::string()) + ".new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return fail(errno);
  struct stat mine, named;
  if (fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) return fail(EINVAL, fd);
  // A new file that another user planted under our name is not written into.
  if (sharing.shared && (mine.st_uid != geteuid() || mine.st_nlink != 1)) return fail(EPERM, fd);
  if (!TakeLock(fd, LOCK_EX, waitMs)) return fail(errno, fd);
  // Another replacement may have renamed this very file into place before we got the lock.
  if (stat(temp.c_str(), &named) != 0 || named.st_ino != mine.st_ino ||
      named.st_dev != mine.st_dev) {
    lastSharingConflict = true;
    return fail(EACCES, fd);
  }
  // In a shared directory the new file keeps the old one's group (else the directory's), where
  // this user may give it, so it stays writable for the same users.
  const gid_t group = old >= 0 ? oldSt.st_gid : sharing.gid;
  if (sharing.shared && mine.st_gid != group && fchown(fd, uid_t(-1), group) != 0) {
    // Not a member of that group: the file stays in this user's.
  }
  bool ok = ftruncate(fd, 0) == 0 && WriteAll(fd, bytes.data(), bytes.size()) &&
            fchmod(fd, mode) == 0 && fsync(fd) == 0;
  bool renamed = ok && rename(temp.c_str(), target.c_str()) == 0;
  int e = errno;
  if (ok && !renamed && old >= 0 && sharing.sticky && (e == EPERM || e == EACCES)) {
    ok = RewriteInPlace(target, oldSt, bytes);
    e = errno;
  } else {
    ok = renamed;
  }
  // Still ours under its name (we hold its lock): never left behind.
  if (!renamed) unlink(temp.c_str());
  if (close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok) {
    int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      fsync(d);
      close(d);
    }
  }
  if (old >= 0) close(old);
  errno = e;
  return ok;
}

// Whether the last OpenFile or ReplaceFile that failed did so on another holder's lock.
bool LastFailureWasSharing() { return lastSharingConflict; }

// Whether path names an existing file (not a directory).
bool FileExists(std::string_view path) {
  std::string mapped = MapPath(path);
  struct stat st;
  return !mapped.empty() && stat(mapped.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Why path could not be used (see the header).
std::string FailureReason(std::string_view path, int err) {
  std::string mapped = MapPath(path);
  if (mapped.empty()) return std::strerror(err);
  if (std::string refused = SharedRefusal(mapped, err); !refused.empty()) return refused;
  struct stat st;
  const bool denied = err == EACCES || err == EPERM || err == EROFS;
  const bool there = stat(mapped.c_str(), &st) == 0;
  if (!there || S_ISREG(st.st_mode)) {
    // Refused access: whose file it is, or, when the file itself may be written (or is still
    // to be made), whose directory.
    std::string because = std::strerror(err);
    if (!denied) return because;
    if (there && access(mapped.c_str(), W_OK) != 0) return because + " (" + OwnerAndMode(st) + ")";
    const std::string dir = DirOf(mapped);
    struct stat d;
    if (stat(dir.c_str(), &d) == 0 && access(dir.c_str(), W_OK | X_OK) != 0)
      return because + " (the directory " + dir + " cannot be written: " + OwnerAndMode(d) + ")";
    return there ? because + " (" + OwnerAndMode(st) + ")" : because;
  }
  const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "something else";
  return std::string("it is ") + kind + ", not a plain file";
}

// Whether anything exists by that name.
bool EntryExists(std::string_view path) {
  std::string mapped = MapPath(path);
  struct stat st;
  return !mapped.empty() && stat(mapped.c_str(), &st) == 0;
}

// Deletes a file.
bool DeleteFile(std::string_view path) {
  std::string mapped = MapPath(path);
  return !mapped.empty() && !DeleteRefused(mapped) && unlink(mapped.c_str()) == 0;
}

// The current directory as the system gives it (empty when it cannot be had).
std::string CurrentDir() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return {};
  return buf;
}

// Changes the current directory.
bool ChangeDir(std::string_view path) {
  std::string mapped = MapPath(path);
  return !mapped.empty() && chdir(mapped.c_str()) == 0;
}

// The full path of the program file.
std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

ArgumentsState arguments;
BIXO_STATE(arguments);

// The arguments from /proc/self/cmdline, as DOS's command tail gave them to any module.
std::vector<std::string> ProgramArguments() {
  if (arguments.set) return arguments.args;
  std::vector<std::string> args;
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return args;
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
  close(fd);
  size_t start = 0;
  bool first = true;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (!first) args.push_back(all.substr(start, end - start));
    first = false;
    start = end + 1;
  }
  return args;
}

// An environment variable as DOS had it: the upper-case name first, then the name as given.
std::string GetEnv(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (const char* v = std::getenv(upper.c_str())) return v;
  std::string given(name);
  if (const char* v = std::getenv(given.c_str())) return v;
  return {};
}

}  // namespace bixo::platform
