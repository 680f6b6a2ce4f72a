#pragma once
// Files of a door's own, shared by every node of the BBS (a score table, a wall of lines). A door
// in a directory of its own keeps them beside the program. A door installed as PREFIX/bin/NAME
// finds what it ships (a word list) in PREFIX/share/PACKAGE/ and keeps what it writes in
// PREFIX/var/games/PACKAGE/, since bin/ is seldom writable; BIXO_DATA_DIR, when set, is the one
// directory for both. A door that changes such a file holds a lock file beside it
// for the whole read-change-write, and replaces the file whole, so a node that reads it without
// the lock still sees either the old file or the new one, never a part. Waiting for another
// node's lock blocks on the lock itself, so savers are served one after another as fast as the
// file allows, in slices of a tick between which the session guard and the sysop's keys run.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bixo::door::console {

// The Linux path of the file name that the door ships: in BIXO_DATA_DIR, beside the program or
// in the installation's share directory (PREFIX/share/package/ for a program in PREFIX/bin/,
// PREFIX/share/games/package/ for one in PREFIX/games/), the first that has it; when none has
// it, in BIXO_DATA_DIR or beside the program.
std::string DoorShippedFile(std::string_view package, std::string_view name);

// The Linux directory, with a trailing slash, for the files the door writes: BIXO_DATA_DIR when
// set; the program's directory when the file marker is beside it (a door directory of its own,
// or files kept there before an install) or the program is in no bin/ or games/ directory; else
// PREFIX/var/games/package/ (/var/games/package/ for a program in /usr/games/).
std::string DoorDataDir(std::string_view package, std::string_view marker);

// An exclusive lock held from DoorLockFile to DoorUnlockFile (or the end of the program).
struct DoorFileLock {
  int fd = -1;        // the lock file, open while the lock is held
  bool busy = false;  // the last DoorLockFile gave up because another node held the lock
  int error = 0;      // the system's reason the last DoorLockFile failed (errno)
  // Whether the lock is held.
  bool Held() const { return fd >= 0; }
};

// Takes the lock file at path (created when missing) alone, waiting for another node's lock
// for about five seconds; false when another node still holds it then (busy set), or at once
// when the lock file cannot be made or opened (a missing or read-only directory); errno and
// error tell why.
bool DoorLockFile(std::string_view path, DoorFileLock& lock);
// Lets the lock go (nothing when it is not held).
void DoorUnlockFile(DoorFileLock& lock);

// The first max bytes of the file at path; nullopt when it is missing or cannot be read.
std::optional<std::string> DoorReadFile(std::string_view path, size_t max);
// The end of a file of lines: its last max bytes at most, from the start of a line (a line cut
// by the limit is left out whole), so a file of any size gives its newest lines; nullopt when it
// is missing or cannot be read.
std::optional<std::string> DoorReadFileTail(std::string_view path, size_t max);
// Replaces the file at path by bytes at once (a new file renamed over it), waiting as
// DoorLockFile does while another holds the old file; false on failure (errno set, *busy when
// it was another's lock), the old file then untouched.
bool DoorReplaceFile(std::string_view path, std::string_view bytes, bool* busy = nullptr);
// How long DoorLockFile and DoorReplaceFile wait for another holder.
constexpr uint32_t kDoorLockWaitMs = 5000;

}  // namespace bixo::door::console
