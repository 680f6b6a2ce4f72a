#pragma once
// raptoets.sco on disk, shared by every node of the BBS. A node holds the lock file
// raptoets.lck beside it (an exclusive lock, never replaced, so every node locks the same
// file) from the load to the save; the table itself is replaced by renaming a complete new
// file over it, so a reader or a failed save never sees a short file.
#include <array>
#include <cstdint>
#include <string>

namespace game {

// Full Linux paths in the program's directory.
std::string ScoreFilePath();
std::string ScoreLockPath();

// Takes the lock, waiting about five seconds for another node's; a run-time error when it
// stays taken or cannot be made, which says which ("held by another process for 5 s", the
// directory that cannot be written). Nested calls are counted.
void LockScoreFile();
// LockScoreFile that gives back false and the reason instead of ending the game.
bool TryLockScoreFile(std::string& why);
void UnlockScoreFile();
bool ScoreFileLocked();

// Reads the first 440 bytes; a missing file is first created from `record` (with
// createMissing; else record stays as it is). An existing file that will not open is waited
// for for a few seconds and never replaced; then, like a short read, it is a run-time error.
void ReadScoreRecord(std::array<uint8_t, 440>& record, bool createMissing = true);
// Replaces the file with the record; a run-time error when that fails (the old file stays).
void WriteScoreRecord(const std::array<uint8_t, 440>& record);

}  // namespace game
