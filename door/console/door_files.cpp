// A door's own files through the platform's files: sharing modes as advisory locks, the whole
// replacement by rename.
#include "door/console/door_files.h"

#include <vector>

#include "door/console/door_delay.h"
#include "door/core/library_state.h"
#include "platform/files.h"

namespace door::console {

// ProgramDir + name, mapped to the file system.
std::string DoorFilePath(std::string_view name) {
  return platform::MapPath(core::Lib.ProgramDir + std::string(name));
}

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

// PREFIX/ for a program in PREFIX/bin/; empty otherwise. ProgramDir is the real file's
// directory, so a program started through a symlink still finds its installation.
std::string InstallPrefix() {
  const std::string& dir = core::Lib.ProgramDir;
  if (dir.size() < 5) return {};
  std::string tail = dir.substr(dir.size() - 5);
  if (tail != "/bin/" && tail != "\\bin\\") return {};
  return dir.substr(0, dir.size() - 4);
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
  std::string prefix = InstallPrefix();
  std::string shared = prefix + "share/" + std::string(package) + "/" + file;
  if (!prefix.empty() && Exists(shared)) return platform::MapPath(shared);
  return platform::MapPath(data.empty() ? beside : data + file);
}

// BIXO_DATA_DIR; beside the program when the marker is there or it is not installed.
std::string DoorDataDir(std::string_view package, std::string_view marker) {
  std::string dir = DataDirSetting();
  if (dir.empty()) {
    const std::string& prog = core::Lib.ProgramDir;
    std::string prefix = InstallPrefix();
    if (prefix.empty() || Exists(prog + std::string(marker))) dir = prog;
    else dir = prefix + "var/games/" + std::string(package) + "/";
  }
  return WithSlash(platform::MapPath(dir));
}

// Tries the exclusive open once a tick; the count of tries bounds the loop even when the
// clock stands still.
bool DoorLockFile(std::string_view path, DoorFileLock& lock) {
  DoorUnlockFile(lock);
  lock.busy = false;
  for (unsigned tries = 0;; ++tries) {
    lock.fd = platform::OpenFile(path, platform::Access::ReadWrite, platform::Share::Exclusive,
                                 platform::Create::IfMissing);
    if (lock.fd >= 0) return true;
    // Only another node's lock is worth waiting for; a lock file that cannot be made or
    // opened would keep the caller five seconds for the same failure.
    if (!platform::LastFailureWasSharing()) return false;
    if (tries >= kDoorLockTicks) {
      lock.busy = true;
      return false;
    }
    DoorDelay(55);
  }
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

// The platform's safe replacement: written beside, synced, renamed over.
bool DoorReplaceFile(std::string_view path, std::string_view bytes) {
  return platform::ReplaceFile(path, bytes);
}

}  // namespace door::console
