// The directory listing, exclusive create and change times that a mail exchange needs: a
// mailer's busy flag is a file made with exclusive create, and a file announced to it must be
// whole before its name is written anywhere.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <bixo/platform/files.h>
#include "platform/mail_files.h"

namespace bixo::platform {

// Entries read with lstat, so a link never counts as the file it points to.
std::vector<std::string> PlainFilesIn(std::string_view dir) {
  std::vector<std::string> out;
  std::string mapped = MapPath(dir);
  if (mapped.empty()) return out;
  DIR* d = opendir(mapped.c_str());
  if (!d) return out;
  if (mapped.back() != '/') mapped += '/';
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (lstat((mapped + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(name);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// O_EXCL with O_NOFOLLOW: a name that exists, even as a dangling link, is never written through.
bool CreateNewFile(std::string_view path, std::string_view bytes) {
  const std::string mapped(path);
  if (mapped.empty()) return false;
  int fd = open(mapped.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  if (close(fd) != 0) ok = false;
  if (!ok) unlink(mapped.c_str());
  return ok;
}

// The change time against the wall clock.
long long SecondsSinceChange(std::string_view path) {
  std::string mapped = MapPath(path);
  struct stat st;
  if (mapped.empty() || lstat(mapped.c_str(), &st) != 0) return -1;
  long long age = (long long)time(nullptr) - (long long)st.st_mtime;
  return age < 0 ? 0 : age;
}

// Whether path is a directory (a link to one counts).
bool DirectoryExists(std::string_view path) {
  std::string mapped = MapPath(path);
  struct stat st;
  return !mapped.empty() && stat(mapped.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir, where an existing directory (or a link to one) is success.
bool MakeDirectory(std::string_view path) {
  const std::string dir(path);
  if (dir.empty()) return false;
  if (mkdir(dir.c_str(), 0755) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace bixo::platform
