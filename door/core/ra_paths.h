#pragma once
// Where the door finds the BBS's files: the start directory, the RemoteAccess system directory,
// DOS paths from the BBS files, and reading them whole.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/platform/files.h>

namespace bixo::door::core {

// Where files of the RemoteAccess system directory are looked for: RaSystemDir, or StartDir
// when the configuration names no system directory.
std::string SystemDirOrStart();

// Opens a DOS path from a BBS file, mapped onto the Linux file system; the descriptor, or -1.
int OpenMapped(const std::string& dosPath, platform::Access access, platform::Share share);
// Opens a RemoteAccess file: the name in StartDir first, then in RaSystemDir. The descriptor,
// or -1.
int OpenRaFile(std::string_view name, platform::Access access, platform::Share share);
// Reads from fd into buf until max bytes or the end of the file; the count, -1 on a read error.
long ReadUpTo(int fd, void* buf, size_t max);
// The lines of a text file from the BBS (CR LF, CR or LF end a line), at most maxLines lines,
// each cut to maxLen. nullopt when the file won't open or can't be read.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view path, size_t maxLines,
                                                      size_t maxLen);
// A directory from a BBS file made absolute: a relative one counts from StartDir, an empty one
// is StartDir itself.
std::string FullDosPath(std::string_view dir);

// A directory as the library keeps it: the Linux path of a DOS or Linux directory (a relative
// one from StartDir, names matched without regard to case) with a '/' at its end; empty stays
// empty.
std::string LinuxDir(std::string_view dir);
// path with a '/' at its end unless it is empty or has one already.
std::string WithSlash(std::string_view path);

}  // namespace bixo::door::core
