// The stand-in's BBS tree, written with the demo BBS generator: the system directory once,
// then per caller the node directory and the node's USERON.BBS record (written in place, at
// the node's index, as other nodes' doors may be reading the file).
#include "tools/lib/standin_nodes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/session/node_files.h"
#include "tools/lib/bbs_files.h"

namespace tools {

using bixo::door::core::ExitInfoRecord;

namespace {

// The directory with one trailing slash.
std::string Slashed(std::string d) {
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

// The absolute, normalised form of a directory, with a trailing slash.
std::string Absolute(const std::string& p) {
  std::error_code ec;
  auto a = std::filesystem::absolute(p, ec).lexically_normal().string();
  return Slashed(a);
}

// The generator's field values for this tree (and caller, when given).
BbsLayout SpecFor(const std::string& root, const CallerSetup* caller) {
  BbsLayout s;
  const std::string sys = SystemDir(root);
  s.systemDir = sys;
  s.logFile = LogPath(root);
  s.multiLine = true;
  s.languages[0].ralFile = sys + s.ralName;
  s.usersOn.clear();
  if (caller) {
    s.baud = caller->baud;
    s.userName = caller->name;
    s.userHandle = caller->name;
    s.userLocation = caller->location;
    s.attributes1 = uint8_t(0x02 | (caller->ansi ? 0x08 : 0));
    s.attributes2 = uint8_t(caller->avatar ? 0x02 : 0);
    s.timeLeft = caller->timeLeft;
    s.security = caller->security;
    s.comLine = "COM" + std::to_string(caller->comPort);
  }
  return s;
}

// Writes bytes at an offset of an existing (or new) file without truncating it.
bool WriteAt(const std::string& path, long offset, const void* p, size_t n) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = pwrite(fd, p, n, offset) == ssize_t(n);
  return close(fd) == 0 && ok;
}

}  // namespace

// Where the tree's parts lie.
std::string SystemDir(const std::string& root) { return Absolute(root) + "system/"; }
std::string NodeDir(const std::string& root, int node) {
  return Absolute(root) + "node" + std::to_string(node) + "/";
}
std::string LogPath(const std::string& root) { return SystemDir(root) + "RA.LOG"; }

// The shared system directory, with an empty USERON.BBS.
bool LayOutSystem(const std::string& root) {
  BbsLayout s = SpecFor(root, nullptr);
  s.writeExitInfo = false;
  s.writeDorInfo = false;
  return WriteBbsTree(SystemDir(root), s);
}

// The session record LayOutNode writes for the caller.
bixo::door::core::ExitInfoRecord MakeCallerExitInfo(const CallerSetup& caller) {
  return MakeExitInfo(SpecFor("/", &caller));
}

// The node's drop files and its line in USERON.BBS.
bool LayOutNode(const std::string& root, const CallerSetup& caller) {
  const std::string dir = NodeDir(root, caller.node);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  BbsLayout s = SpecFor(root, &caller);
  std::string dor = MakeDorInfo(s);
  bool ok = WriteRecordFile(dir + "EXITINFO.BBS", MakeExitInfo(s)) &&
            WriteFileBytes(dir + "DORINFO1.DEF", dor.data(), dor.size());
  auto on = MakeUserOn({caller.name, caller.name, caller.location, uint8_t(caller.node)});
  ok = ok && WriteAt(SystemDir(root) + "USERON.BBS", long(on.bytes.size()) * (caller.node - 1),
                     on.bytes.data(), on.bytes.size());
  return ok;
}

// A blank record at the node's index: nobody on that line.
void ClearUserOn(const std::string& root, int node) {
  bixo::door::core::UserOnRecordType blank;
  WriteAt(SystemDir(root) + "USERON.BBS", long(blank.bytes.size()) * (node - 1),
          blank.bytes.data(), blank.bytes.size());
}

// Looks for the name in the other nodes' USERON.BBS records.
bool NameOnline(const std::string& root, const std::string& name, int exceptNode) {
  std::ifstream f(SystemDir(root) + "USERON.BBS", std::ios::binary);
  bixo::door::core::UserOnRecordType rec;
  auto* p = reinterpret_cast<char*>(rec.bytes.data());
  for (int index = 0; f.read(p, std::streamsize(rec.bytes.size())); ++index)
    if (index + 1 != exceptNode && rec.Name() == name) return true;
  return false;
}

// Looks and writes under the stand-in sessions' lock (the doors take none on USERON.BBS).
bool ClaimName(const std::string& root, const CallerSetup& caller) {
  const std::string path = SystemDir(root) + "USERON.BBS";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool ok = !NameOnline(root, caller.name, caller.node);
  if (ok) {
    auto on = MakeUserOn({caller.name, caller.name, caller.location, uint8_t(caller.node)});
    ok = pwrite(fd, on.bytes.data(), on.bytes.size(),
                off_t(on.bytes.size()) * (caller.node - 1)) == ssize_t(on.bytes.size());
  }
  close(fd);  // lets go of the lock
  return ok;
}

// The first 2363 bytes of the node's EXITINFO.BBS.
bool ReadNodeExitInfo(const std::string& root, int node, ExitInfoRecord& out) {
  std::ifstream f(NodeDir(root, node) + "EXITINFO.BBS", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() < out.bytes.size()) return false;
  std::copy_n(bytes.begin(), out.bytes.size(), out.bytes.begin());
  return true;
}

// Compares the fields a door may change (and, for safety, everything else byte by byte).
std::vector<std::string> ExitInfoChanges(const ExitInfoRecord& a, const ExitInfoRecord& b) {
  namespace f = bixo::door::core::exitinfo;
  static constexpr bixo::door::core::Field kFields[] = {
      f::TimeLeft,  f::ElapsedToday,   f::Security,  f::DownloadLimit,
      f::SysopNext, f::StatusLinePage, f::WantsChat, f::TimeOfCreation,
  };
  std::vector<std::string> out;
  std::vector<bool> covered(a.bytes.size(), false);
  for (const auto& fld : kFields) {
    bool differs = false;
    for (size_t i = 0; i < fld.Size(); ++i) {
      covered[fld.offset + i] = true;
      differs |= a.bytes[fld.offset + i] != b.bytes[fld.offset + i];
    }
    if (differs) out.push_back(std::string(fld.name) + " " + a.Text(fld) + " -> " + b.Text(fld));
  }
  int others = 0;
  for (size_t i = 0; i < a.bytes.size(); ++i) {
    if (covered[i] || a.bytes[i] == b.bytes[i]) continue;
    if (++others <= 8)
      out.push_back("byte " + std::to_string(i) + " " + std::to_string(a.bytes[i]) + " -> " +
                    std::to_string(b.bytes[i]));
  }
  if (others > 8) out.push_back("and " + std::to_string(others - 8) + " more bytes");
  return out;
}

}  // namespace tools
