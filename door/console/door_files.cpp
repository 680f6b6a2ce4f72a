// A door's own files through the platform's files: sharing modes as advisory locks, the whole
// replacement by rename.
#include <bixo/door/console/door_files.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>

namespace bixo::door::console {

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

// Where an installation keeps a package's shipped and written files.
struct Installation {
  std::string share;  // empty: the program is not installed
  std::string state;
};

// PREFIX/bin/ keeps them in PREFIX/share/package/ and PREFIX/var/games/package/; a game in
// PREFIX/games/ (as Debian installs them) in PREFIX/share/games/package/ and, for /usr,
// /var/games/package/. ProgramDir is the real file's directory, so a program started through
// a symlink still finds its installation.
Installation InstallationOf(std::string_view package) {
  std::string dir = core::Lib.ProgramDir;
  for (char& c : dir)
    if (c == '\\') c = '/';
  auto endsWith = [&](std::string_view tail) {
    return dir.size() >= tail.size() && dir.compare(dir.size() - tail.size(), tail.size(), tail) == 0;
  };
  std::string pkg(package);
  if (endsWith("/bin/")) {
    std::string prefix = dir.substr(0, dir.size() - 4);
    return {prefix + "share/" + pkg + "/", prefix + "var/games/" + pkg + "/"};
  }
  if (endsWith("/games/")) {
    std::string prefix = dir.substr(0, dir.size() - 6);
    std::string var = prefix == "/usr/" ? std::string("/var/") : prefix + "var/";
    return {prefix + "share/games/" + pkg + "/", var + "games/" + pkg + "/"};
  }
  return {};
}

std::string DataDirSetting() { return WithSlash(platform::GetEnv("BIXO_DATA_DIR")); }

bool Exists(const std::string& path) { return platform::FileExists(platform::MapPath(path)); }

}  // namespace

// BIXO_DATA_DIR, the program's directory, the installation's share directory.
std::string DoorShippedFile(std::string_view package, std::string_view name) {
  std::string data = DataDirSetting();
  std::string file(name);
  if (!data.empty() && Exists(data + file)) return platform::MapPath(data + file);
  std::string beside = core::Lib.ProgramDir + file;
  if (Exists(beside)) return platform::MapPath(beside);
  Installation inst = InstallationOf(package);
  if (!inst.share.empty() && Exists(inst.share + file)) return platform::MapPath(inst.share + file);
  return platform::MapPath(data.empty() ? beside : data + file);
}

// BIXO_DATA_DIR; beside the program when the marker is there or it is not installed.
std::string DoorDataDir(std::string_view package, std::string_view marker) {
  std::string dir = DataDirSetting();
  if (dir.empty()) {
    const std::string& prog = core::Lib.ProgramDir;
    Installation inst = InstallationOf(package);
    if (inst.share.empty() || Exists(prog + std::string(marker))) dir = prog;
    else dir = inst.state;
  }
  return WithSlash(platform::MapPath(dir));
}

namespace {

constexpr uint32_t kSliceMs = 55;
constexpr unsigned kMostTries = 2 * kDoorLockWaitMs / kSliceMs;

// Calls attempt(waitMs) until it succeeds, fails for good (for anything but another holder's
// lock: a lock file that cannot be made would keep the caller waiting for the same failure),
// or kDoorLockWaitMs have passed (busy). Each attempt blocks on the lock for at most one tick;
// between them the key poll runs, and with it the session guard and the sysop's keys. The
// count of tries bounds the loop should the clock stand still.
template <typename Attempt>
bool WaitForSharing(Attempt attempt, bool& busy, int& error) {
  busy = false;
  const uint64_t start = platform::MonotonicMs();
  for (unsigned tries = 0;; ++tries) {
    uint64_t spent = platform::MonotonicMs() - start;
    uint32_t slice = spent >= kDoorLockWaitMs ? 0 : uint32_t(kDoorLockWaitMs - spent);
    if (slice > kSliceMs) slice = kSliceMs;
    if (attempt(slice)) return true;
    error = errno;
    if (!platform::LastFailureWasSharing()) return false;
    if (slice == 0 || tries >= kMostTries) {
      busy = true;
      return false;
    }
    if (core::Lib.DoorStarted) DoorKeyPressed();
  }
}

}  // namespace

// The exclusive open, waited for in slices.
bool DoorLockFile(std::string_view path, DoorFileLock& lock) {
  DoorUnlockFile(lock);
  lock.error = 0;
  bool ok = WaitForSharing(
      [&](uint32_t waitMs) {
        lock.fd = platform::OpenFile(path, platform::Access::ReadWrite,
                                     platform::Share::Exclusive, platform::Create::IfMissing,
                                     waitMs);
        return lock.fd >= 0;
      },
      lock.busy, lock.error);
  errno = lock.error;
  return ok;
}

// Closing the lock file lets go of the lock.
void DoorUnlockFile(DoorFileLock& lock) {
  if (lock.fd >= 0) platform::CloseFile(lock.fd);
  lock.fd = -1;
}

// Read without a sharing lock: a replacement renames a new file in, so the open file stays whole.
std::optional<std::string> DoorReadFile(std::string_view path, size_t max) {
  auto bytes = platform::ReadFileBytes(path, max, platform::Share::DenyNone);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// From the byte before the last max, so a line that begins right at the limit is seen to begin
// there; everything up to the first LF of what was read belongs to a line cut in two.
std::optional<std::string> DoorReadFileTail(std::string_view path, size_t max) {
  int fd = platform::OpenFile(path, platform::Access::Read, platform::Share::DenyNone);
  if (fd < 0) return std::nullopt;
  long size = platform::FileSize(fd);
  size_t total = size < 0 ? 0 : size_t(size);
  const bool cut = total > max;
  size_t from = cut ? total - max - 1 : 0;
  std::string bytes(total - from, '\0');
  long got = platform::SeekTo(fd, long(from)) ? platform::ReadBytes(fd, bytes.data(), bytes.size())
                                              : -1;
  platform::CloseFile(fd);
  if (got < 0) return std::nullopt;
  bytes.resize(size_t(got));
  if (cut) {
    size_t lf = bytes.find('\n');
    bytes.erase(0, lf == std::string::npos ? bytes.size() : lf + 1);
  }
  return bytes;
}

// The platform's safe replacement (written beside, synced, renamed over), waited for in slices
// while another holds the old file.
bool DoorReplaceFile(std::string_view path, std::string_view bytes, bool* busy) {
  bool wasBusy = false;
  int error = 0;
  bool ok = WaitForSharing(
      [&](uint32_t waitMs) { return platform::ReplaceFile(path, bytes, waitMs); }, wasBusy,
      error);
  if (busy) *busy = wasBusy;
  if (!ok) errno = error;
  return ok;
}

}  // namespace bixo::door::console
