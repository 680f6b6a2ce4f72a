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

// Tries the exclusive open once a tick; the count of tries bounds the loop even when the
// clock stands still.
bool DoorLockFile(std::string_view path, DoorFileLock& lock) {
  DoorUnlockFile(lock);
  for (unsigned tries = 0;; ++tries) {
    lock.fd = platform::OpenFile(path, platform::Access::ReadWrite, platform::Share::Exclusive,
                                 platform::Create::IfMissing);
    if (lock.fd >= 0) return true;
    if (tries >= kDoorLockTicks) return false;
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
