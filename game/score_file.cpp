// raptoets.sco and its lock file. Every wait for a busy file is a DoorDelay of one tick, so the
// session guard and the sysop's keys keep working while another node finishes its save.
#include "game/score_file.h"

#include <cerrno>

#include "door/console/door_delay.h"
#include "door/core/library_state.h"
#include "game/score_table.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/run_errors.h"

namespace game {

namespace {

// Ticks since start, across midnight.
uint32_t TicksSince(uint32_t start) {
  return (platform::BiosTicks() + platform::kTicksPerDay - start) % platform::kTicksPerDay;
}

// Calls open until it gives a descriptor (or a final failure below -1), one tick apart, for
// about five seconds; -1 after that. The count of tries also bounds the loop should the clock
// stand still.
template <typename Open>
int OpenWithRetry(Open open) {
  uint32_t start = platform::BiosTicks();
  for (uint32_t tries = 0;; ++tries) {
    int fd = open();
    if (fd >= 0 || fd < -1) return fd;
    if (TicksSince(start) >= kScoreRetryTicks || tries >= 2 * kScoreRetryTicks) return -1;
    door::console::DoorDelay(55);
  }
}

}  // namespace

// raptoets.sco in the program directory.
std::string ScoreFilePath() {
  return platform::MapPath(door::core::Lib.ProgramDir + "raptoets.sco");
}

// raptoets.lck beside it.
std::string ScoreLockPath() {
  return platform::MapPath(door::core::Lib.ProgramDir + "raptoets.lck");
}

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
    platform::RunError(platform::kFileAccessDenied);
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
  if (fd < 0) platform::RunError(platform::kFileAccessDenied);
  std::array<uint8_t, 440> got{};
  size_t have = 0;
  while (have < got.size()) {
    long n = platform::ReadBytes(fd, got.data() + have, got.size() - have);
    if (n <= 0) break;
    have += size_t(n);
  }
  platform::CloseFile(fd);
  if (have != got.size()) platform::RunError(platform::kDiskReadError);
  record = got;
}

// Replaces the file by a complete new one.
void WriteScoreRecord(const std::array<uint8_t, 440>& record) {
  std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
  std::string path = ScoreFilePath();
  // Another program holding the old file makes the replacement fail with EACCES: wait for it
  // as for an open; any other failure (a full disk) is final at once.
  bool busy = false;
  int ok = OpenWithRetry([&] {
    if (platform::ReplaceFile(path, bytes)) return 0;
    busy = errno == EACCES;
    return busy ? -1 : -2;
  });
  if (ok == -1 && busy) platform::RunError(platform::kFileAccessDenied);
  if (ok != 0) platform::RunError(platform::kDiskWriteError);
}

}  // namespace game
