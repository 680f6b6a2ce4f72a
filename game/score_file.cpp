// raptoets.sco and its lock file. Every wait for a busy file is a DoorDelay of one tick, so the
// session guard and the sysop's keys keep working while another node finishes its save.
#include "game/score_file.h"

#include <cerrno>
#include <cstring>

#include <bixo/door/console/door_delay.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/session/door_log.h>
#include "game/game_files.h"
#include "game/score_table.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include <bixo/platform/files.h>
#include <bixo/platform/run_errors.h>

namespace game {

namespace {

// Ticks since start, across midnight.
uint32_t TicksSince(uint32_t start) {
  return (platform::BiosTicks() + platform::kTicksPerDay - start) % platform::kTicksPerDay;
}

// Calls open until it gives a descriptor, one tick apart while the file is busy (another
// holder's lock), for about five seconds; -1 after that, or at once on any other failure, with
// errno as the last try left it. The count of tries also bounds the loop should the clock stand
// still.
template <typename Open>
int OpenWithRetry(Open open) {
  uint32_t start = platform::BiosTicks();
  for (uint32_t tries = 0;; ++tries) {
    int fd = open();
    if (fd >= 0 || !platform::LastFailureWasSharing()) return fd;
    if (TicksSince(start) >= kScoreRetryTicks || tries >= 2 * kScoreRetryTicks) return -1;
    int e = errno;
    door::console::DoorDelay(55);
    errno = e;
  }
}

// Ends the game with run-time error code; why (the file and the system's reason) goes to the
// log and the sysop's screen first.
[[noreturn]] void FileFailure(int code, const std::string& why) {
  door::session::LogEndCause(why);
  platform::RunError(code);
}

// "what path: the system's reason for err".
std::string Why(const char* what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + std::strerror(err);
}

}  // namespace

// raptoets.sco in the score directory (game_files.h).
std::string ScoreFilePath() { return platform::MapPath(ScoreDir() + "raptoets.sco"); }

// raptoets.lck beside it.
std::string ScoreLockPath() { return platform::MapPath(ScoreDir() + "raptoets.lck"); }

// Takes the lock file exclusively (counted, so nested callers share it).
void LockScoreFile() {
  auto& s = scoreTable;
  if (s.lockDepth++ > 0) return;
  std::string path = ScoreLockPath();
  int fd = OpenWithRetry([&] {
    return platform::OpenFile(path, platform::Access::ReadWrite, platform::Share::Exclusive,
                              platform::Create::IfMissing);
  });
  if (fd < 0) {
    s.lockDepth = 0;
    FileFailure(platform::kFileAccessDenied, Why("Cannot lock the score table with", path, errno));
  }
  s.lockFd = fd;
}

// Lets go of the lock when the outermost holder is done.
void UnlockScoreFile() {
  auto& s = scoreTable;
  if (s.lockDepth == 0 || --s.lockDepth > 0) return;
  platform::CloseFile(s.lockFd);
  s.lockFd = -1;
}

// True while this node holds the lock.
bool ScoreFileLocked() { return scoreTable.lockDepth > 0; }

// Reads the record, creating a missing file first.
void ReadScoreRecord(std::array<uint8_t, 440>& record) {
  std::string path = ScoreFilePath();
  if (!platform::FileExists(path)) WriteScoreRecord(record);
  int fd = OpenWithRetry([&] {
    return platform::OpenFile(path, platform::Access::Read, platform::Share::DenyWrite);
  });
  if (fd < 0)
    FileFailure(platform::kFileAccessDenied, Why("Cannot open the score table", path, errno));
  std::array<uint8_t, 440> got{};
  size_t have = 0;
  int err = 0;
  while (have < got.size()) {
    long n = platform::ReadBytes(fd, got.data() + have, got.size() - have);
    if (n < 0) err = errno;
    if (n <= 0) break;
    have += size_t(n);
  }
  platform::CloseFile(fd);
  if (err) FileFailure(platform::kDiskReadError, Why("Cannot read the score table", path, err));
  if (have != got.size())
    FileFailure(platform::kDiskReadError, "The score table " + path + " is shorter than 440 bytes");
  record = got;
}

// Replaces the file by a complete new one.
void WriteScoreRecord(const std::array<uint8_t, 440>& record) {
  std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
  std::string path = ScoreFilePath();
  // Another program holding the old file makes the replacement fail as busy: wait for it as
  // for an open; any other failure (a full disk, a read-only table) is final at once.
  int ok = OpenWithRetry([&] { return platform::ReplaceFile(path, bytes) ? 0 : -1; });
  if (ok == 0) return;
  int err = errno;
  if (platform::LastFailureWasSharing())
    FileFailure(platform::kFileAccessDenied, Why("Cannot replace the score table", path, err));
  FileFailure(platform::kDiskWriteError, Why("Cannot write the score table", path, err));
}

}  // namespace game
