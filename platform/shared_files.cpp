// The rules for files in a directory that others may write (shared_files.h). A directory is
// shared when its group or everyone may write it; the file's own checks are made on what was
// opened (fstat), never on the name, so nothing can be swapped in between the look and the use.
#include "platform/shared_files.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace bixo::platform {

namespace {

// The name of a user, or the number when there is none.
std::string UserName(uid_t uid) {
  passwd pw, *found = nullptr;
  char buf[1024];
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
  return std::to_string(uid);
}

// The name of a group, or the number when there is none.
std::string GroupName(gid_t gid) {
  group gr, *found = nullptr;
  char buf[1024];
  if (getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found) return found->gr_name;
  return std::to_string(gid);
}

// Whether a file of that owner and group belongs in the directory.
bool OwnerFits(const struct stat& st, const DirSharing& dir) {
  return st.st_uid == geteuid() || st.st_uid == 0 || st.st_gid == dir.gid;
}

}  // namespace

// Everything up to the last slash.
std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The directory itself may be reached through a link: only the last component is the shared
// directory's business.
DirSharing SharingOf(const std::string& path) {
  struct stat st;
  DirSharing d;
  if (stat(DirOf(path).c_str(), &st) != 0) return d;
  d.shared = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  d.sticky = (st.st_mode & S_ISVTX) != 0;
  d.gid = st.st_gid;
  return d;
}

// One name, and for writing an owner of the house.
bool FitForShared(int fd, const DirSharing& dir, bool writing) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || (writing && !OwnerFits(st, dir))) {
    errno = EPERM;
    return false;
  }
  return true;
}

// Group read and write, the directory's group.
void ShareNewFile(int fd, const DirSharing& dir) {
  if (!dir.shared) return;
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  if (st.st_gid != dir.gid && fchown(fd, uid_t(-1), dir.gid) != 0) {
    // Not a member of the directory's group: the file stays in this user's group.
  }
  fchmod(fd, (st.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

// In a shared directory a new file is made with an exclusive create, so that a name planted
// meanwhile is never taken for one of ours; an existing one is opened without following a link.
int OpenInDir(const std::string& mapped, int flags) {
  const DirSharing dir = SharingOf(mapped);
  if (!dir.shared) return open(mapped.c_str(), flags, 0666);
  flags |= O_NOFOLLOW;
  const bool create = (flags & O_CREAT) != 0;
  for (int tries = 0; tries < 3; ++tries) {
    if (create) {
      int fd = open(mapped.c_str(), flags | O_EXCL, 0666);
      if (fd >= 0) {
        ShareNewFile(fd, dir);
        return fd;
      }
      if (errno != EEXIST) return -1;
    }
    int fd = open(mapped.c_str(), flags & ~(O_CREAT | O_EXCL));
    if (fd < 0) {
      // Removed between the two opens: make it again.
      if (create && errno == ENOENT) continue;
      return -1;
    }
    if (!FitForShared(fd, dir, (flags & O_ACCMODE) != O_RDONLY)) {
      struct stat st;
      // A FIFO, device or directory is the caller's to tell apart; a plain file that does not
      // fit is refused here.
      if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) return fd;
      close(fd);
      errno = EPERM;
      return -1;
    }
    return fd;
  }
  errno = ENOENT;
  return -1;
}

// "owned by USER:GROUP, mode 0NNN".
std::string OwnerAndMode(const struct stat& st) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
  return "owned by " + UserName(st.st_uid) + ":" + GroupName(st.st_gid) + ", mode " + mode;
}

// What the checks of OpenInDir and ReplaceFile refuse, said for the sysop.
std::string SharedRefusal(const std::string& mapped, int err) {
  const DirSharing dir = SharingOf(mapped);
  struct stat st;
  if (!dir.shared || (err != ELOOP && err != EPERM) || lstat(mapped.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode))
    return "it is a symbolic link, which is not followed in a directory that others may write";
  if (!S_ISREG(st.st_mode)) return {};
  if (st.st_nlink != 1)
    return "it has " + std::to_string(st.st_nlink) +
           " names (a hard link), which is not used in a directory that others may write";
  if (!OwnerFits(st, dir))
    return "it is " + OwnerAndMode(st) + ", neither this user's nor the directory's group's";
  return {};
}

}  // namespace bixo::platform
