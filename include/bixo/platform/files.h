#pragma once
// DOS file rules on Linux. Paths from BBS files use backslash or slash as separators, empty
// components collapse, and a drive letter such as C: maps through the setting BIXO_DRIVE_C (and
// so on) or is dropped when unset. Every component is matched without regard to case; a new
// file is created under the name as given, in the directory found. Sharing modes are advisory
// locks (flock): DenyWrite readers share a lock, DenyWrite writers and Exclusive opens take it
// alone, DenyNone takes none. A conflict fails the open with EACCES, at once or after a wait
// that the caller names, blocked on the lock so the holder's release hands it straight over.
// In a directory that its group or everyone may write (a data directory that several door
// users share) a file's name may have been planted by another member: there no symbolic link
// is followed (ELOOP), a file with a second name or a stranger's file is not used (EPERM; its
// owner must be this user, root, or the file's group the directory's), and every file made is
// given group read and write and the directory's group, whatever the umask.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bixo::platform {

// The Linux path for a DOS or Linux path: existing components matched without regard to case.
std::string MapPath(std::string_view dosPath);

enum class Access { Read, Write, ReadWrite };      // what an open may do
enum class Share { DenyNone, DenyWrite, Exclusive };  // what it lets others do meanwhile
enum class Create { No, IfMissing, Truncate };    // whether it makes the file

// Opens a file; the descriptor, or -1 (errno set). A lock that another holds makes it fail, at
// once or when it is still held after waitMs milliseconds (fake clock: tried again once after
// the clock moved on by waitMs). Only a plain file opens: a directory fails with EISDIR, a
// FIFO, device or socket with EINVAL.
int OpenFile(std::string_view path, Access access, Share share, Create create = Create::No,
             uint32_t waitMs = 0);
// Opens a terminal or other device read/write (never as the controlling terminal); -1 if not.
int OpenDevice(std::string_view path);
// Whether fd is a plain file (not a FIFO, device or socket).
bool IsRegularFile(int fd);
long ReadBytes(int fd, void* buf, size_t n);          // bytes read, -1 on error
bool WriteBytes(int fd, const void* buf, size_t n);   // all of it, or false
bool SeekTo(int fd, long offset);                     // to offset from the start, or false
long FileSize(int fd);                                // in bytes, -1 on error
bool CloseFile(int fd);                               // its lock let go; false on error

// Reads at most max bytes of a whole file (read-only, sharing read); nullopt when it won't open.
std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path, size_t max,
                                                  Share share = Share::DenyWrite);
// Appends bytes with one write (O_APPEND), creating the file when missing; anything but a
// plain file in its place is skipped (false), never waited for.
bool AppendToFile(std::string_view path, std::string_view bytes);
// Replaces a file's contents safely: a new file beside it (".NAME.new", taken over by the next
// replacement should this one die; ".NAME.UID.new" in a shared directory), synced, renamed over
// the old one. A symbolic link stays and the file it points to is replaced, except in a shared
// directory, where it is refused; there the old file of another user in a sticky directory,
// which cannot be renamed over, is rewritten in place under its lock. Fails (EACCES) while
// another open holds a lock on the old file or another replacement of it runs (after waiting up
// to waitMs for them, as OpenFile does), and when the old file is read-only; a directory or
// other non-plain file in its place is never replaced.
bool ReplaceFile(std::string_view path, std::string_view bytes, uint32_t waitMs = 0);
// Whether the last OpenFile or ReplaceFile failed on another holder's lock (a sharing conflict,
// worth trying again), rather than for good (no such directory, read-only, no room).
bool LastFailureWasSharing();

// Why a file could not be used, for a person: for an entry that is there but is no plain file,
// what it is ("it is a FIFO, not a plain file"); for one refused in a shared directory, why ("it
// is a symbolic link, which is not followed ..."); otherwise the system's message for err, and
// for a refused access whose file it is ("Permission denied (owned by bbs:games, mode 0644)")
// or, when the file itself may be written or is still to be made, the directory that cannot be.
std::string FailureReason(std::string_view path, int err);

bool FileExists(std::string_view path);  // an existing file, not a directory
// Anything by that name: a file with any attributes, a directory, a device or a FIFO.
bool EntryExists(std::string_view path);
bool DeleteFile(std::string_view path);  // false when it could not be removed
std::string CurrentDir();               // as the system gives it
bool ChangeDir(std::string_view path);  // false when it cannot be entered
std::string ProgramPath();              // full path of the program file
std::vector<std::string> ProgramArguments();  // the command line after the program's name
// An environment variable, name matched as DOS did (upper case first, then as given).
std::string GetEnv(std::string_view name);

}  // namespace bixo::platform
