// DOS paths on a case-sensitive file system. A path from a BBS file ("C:\RA\EXITINFO.BBS",
// "/home/bbs/logs/RA.LOG", "..\nodes\node1\") becomes a Linux path: the drive letter through
// BIXO_DRIVE_<letter> (dropped when unset), backslash and slash both separators, empty
// components collapsed, and every component that exists matched without regard to case. From
// the first component that does not exist on, the rest is kept as given, so a new file gets the
// name the caller chose, in the directory that was found.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <bixo/platform/files.h>

namespace bixo::platform {

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether two names are equal without regard to ASCII case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// The path components of p ('/' or '\' separated; empty ones and "." dropped).
std::vector<std::string> SplitComponents(std::string_view p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/' || c == '\\') {
      if (!cur.empty() && cur != ".") parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur != ".") parts.push_back(cur);
  return parts;
}

// dir joined with name ("" is the current directory, "/" the root).
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of directory dir named name, exactly or else without regard to case; when several
// differ only in case, the first in byte order, so the choice does not depend on the directory
// order. Empty when there is none.
std::string FindEntry(const std::string& dir, const std::string& name) {
  std::string exact = Join(dir, name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (SameNameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(d);
  return best;
}

}  // namespace

// The Linux path for a DOS or Linux path; see the top of this file.
std::string MapPath(std::string_view dosPath) {
  // The system sees a path only up to a NUL; so does the matching.
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  if (dosPath.empty()) return {};
  std::string path;
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z'))) {
    std::string var = std::string("BIXO_DRIVE_") + AsciiUpper(dosPath[0]);
    const char* root = std::getenv(var.c_str());
    // A drive stands for its directory; without a setting the path is taken from the root
    // when it has one ("C:\RA" -> "/RA") and from the current directory otherwise ("C:RA").
    if (root && *root) path = std::string(root) + "/";
    path += dosPath.substr(2);
  } else {
    path = dosPath;
  }
  if (path.empty()) return ".";
  const bool absolute = path[0] == '/' || path[0] == '\\';
  const bool trailing = path.back() == '/' || path.back() == '\\';
  std::vector<std::string> parts = SplitComponents(path);

  std::string result = absolute ? "/" : "";
  bool searching = true;  // components exist so far: keep matching
  for (const std::string& part : parts) {
    std::string name = part;
    if (searching && part != "..") {
      std::string found = FindEntry(result, part);
      if (found.empty()) searching = false;
      else name = found;
    }
    result = Join(result, name);
  }
  if (result.empty()) result = ".";
  if (trailing && result.back() != '/') result += '/';
  return result;
}

}  // namespace bixo::platform
