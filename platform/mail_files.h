#pragma once
// Directories and files of a mail exchange (platform/file_entries.cpp, platform/flag_files.cpp):
// a mailer's outbound and inbound, which the mailer shares with the door. Internal: doors reach
// them through the InterBBS layer (door/interbbs). The directories and files of an outbound
// (MakeDirectory, CreateNewFile, the flags and flow lines) are named by Linux paths, used as
// they are: the exchange maps the outbound directory once (MapPath) and names its files itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bixo::platform {

// The names of the plain files in a directory (no links, directories, FIFOs or devices), sorted;
// empty when it cannot be read.
std::vector<std::string> PlainFilesIn(std::string_view dir);
// Makes a file that did not exist (exclusive create) holding bytes; false when anything by that
// name is there already or the write fails (nothing is then left behind).
bool CreateNewFile(std::string_view path, std::string_view bytes);
// Seconds since the entry at path last changed (0 for one from the future); -1 when it is not
// there.
long long SecondsSinceChange(std::string_view path);
bool DirectoryExists(std::string_view path);
// Makes a directory (a Linux path, as the outbound's files); true when it is there afterwards.
bool MakeDirectory(std::string_view path);

// Which file a flag is (platform/flag_files.cpp): its device and inode, not its name.
struct FileStamp {
  uint64_t dev = 0, ino = 0;
};
enum class FlagTake { Taken, Held, Failed };  // Failed: errno says why (no room, read-only)
// Makes a flag file holding bytes with exclusive create, no link followed. One that is there is
// read and, when stale(what it holds, its age in seconds) says so, replaced by this process
// alone; otherwise it is Held. stamp names the flag made.
FlagTake TakeFlagFile(std::string_view path, std::string_view bytes,
                      bool (*stale)(std::string_view held, long long ageSeconds), FileStamp& stamp);
// Removes the flag only while it is still the one that stamp names.
bool DropFlagFile(std::string_view path, const FileStamp& stamp);
// Whether a process of that number lives on this host.
bool ProcessAlive(long pid);
// Appends line (a line end added) with one write, after a line end when the file does not end
// in one; no link followed, only a plain file. On a failed write the file is cut back to what
// it was, so the line is whole or absent; false with errno set.
bool AppendWholeLine(std::string_view path, std::string_view line);

}  // namespace bixo::platform
