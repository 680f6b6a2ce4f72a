// raptoets.sco and its lock file. A busy lock or table is waited for blocked on its lock, the
// door library's way (door_files.h): the next saver gets the lock the moment the last one lets
// go, and the session guard and the sysop's keys keep working meanwhile.
#include "game/score_file.h"

#include <cerrno>
#include <cstring>

#include <bixo/door/console/door_files.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/session/door_log.h>
#include "game/game_files.h"
#include "game/score_table.h"
#include <bixo/platform/exit.h>
#include <bixo/platform/files.h>
#include <bixo/platform/run_errors.h>

namespace game {

namespace {

// Ends the game with run-time error code; why (the file and the system's reason) goes to the
// log and the sysop's screen first, and a caller whose score is being entered is told that it
// was not saved.
[[noreturn]] void FileFailure(int code, const std::string& why) {
  if (scoreTable.entering) ShowScoreNotSaved();
  bixo::door::session::LogEndCause(why);
  bixo::platform::RunError(code);
}

// "what path: the system's reason for err".
std::string Why(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + bixo::platform::FailureReason(path, err);
}

}  // namespace

// raptoets.sco in the score directory (game_files.h).
std::string ScoreFilePath() { return bixo::platform::MapPath(ScoreDir() + "raptoets.sco"); }

// raptoets.lck beside it.
std::string ScoreLockPath() { return bixo::platform::MapPath(ScoreDir() + "raptoets.lck"); }

// Takes the lock file exclusively (counted, so nested callers share it); false and why not.
bool TryLockScoreFile(std::string& why) {
  auto& s = scoreTable;
  if (s.lockDepth++ > 0) return true;
  std::string path = ScoreLockPath();
  bixo::door::console::DoorFileLock lock;
  if (!bixo::door::console::DoorLockFile(path, lock)) {
    s.lockDepth = 0;
    // Another holder is no permission problem, whatever errno the wait ended with.
    why = lock.busy ? "Cannot lock the score table with " + path +
                          ": held by another process for " +
                          std::to_string(bixo::door::console::kDoorLockWaitMs / 1000) + " s"
                    : Why("Cannot lock the score table with", path, lock.error);
    return false;
  }
  s.lockFd = lock.fd;
  return true;
}

// The lock, or the end with a run-time error that says why.
void LockScoreFile() {
  std::string why;
  if (!TryLockScoreFile(why)) FileFailure(bixo::platform::kFileAccessDenied, why);
}

// Lets go of the lock when the outermost holder is done.
void UnlockScoreFile() {
  auto& s = scoreTable;
  if (s.lockDepth == 0 || --s.lockDepth > 0) return;
  bixo::platform::CloseFile(s.lockFd);
  s.lockFd = -1;
}

// True while this node holds the lock.
bool ScoreFileLocked() { return scoreTable.lockDepth > 0; }

// Reads the record, creating a missing file first (only under the lock: an unlocked creation
// could replace a table that a locked saver has just written).
void ReadScoreRecord(std::array<uint8_t, 440>& record, bool createMissing) {
  std::string path = ScoreFilePath();
  if (!bixo::platform::FileExists(path)) {
    if (!createMissing) return;
    WriteScoreRecord(record);
  }
  // Only another program can hold the table while this node holds the lock: a wait on it
  // in one piece.
  int fd = bixo::platform::OpenFile(path, bixo::platform::Access::Read, bixo::platform::Share::DenyWrite,
                              bixo::platform::Create::No, bixo::door::console::kDoorLockWaitMs);
  if (fd < 0)
    FileFailure(bixo::platform::kFileAccessDenied, Why("Cannot open the score table", path, errno));
  std::array<uint8_t, 440> got{};
  size_t have = 0;
  int err = 0;
  while (have < got.size()) {
    long n = bixo::platform::ReadBytes(fd, got.data() + have, got.size() - have);
    if (n < 0) err = errno;
    if (n <= 0) break;
    have += size_t(n);
  }
  bixo::platform::CloseFile(fd);
  if (err) FileFailure(bixo::platform::kDiskReadError, Why("Cannot read the score table", path, err));
  if (have != got.size())
    FileFailure(bixo::platform::kDiskReadError, "The score table " + path + " is shorter than 440 bytes");
  record = got;
}

// Replaces the file by a complete new one.
void WriteScoreRecord(const std::array<uint8_t, 440>& record) {
  std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
  std::string path = ScoreFilePath();
  // Another program holding the old file makes the replacement fail as busy: wait for it as
  // for an open; any other failure (a full disk, a read-only table) is final at once.
  bool busy = false;
  if (bixo::door::console::DoorReplaceFile(path, bytes, &busy)) return;
  int err = errno;
  if (busy)
    FileFailure(bixo::platform::kFileAccessDenied, Why("Cannot replace the score table", path, err));
  FileFailure(bixo::platform::kDiskWriteError, Why("Cannot write the score table", path, err));
}

}  // namespace game
