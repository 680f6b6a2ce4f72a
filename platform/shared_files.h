#pragma once
// Files in a directory that others may write (its group or everyone: a data directory that
// several door users share, such as /var/games/raptoets). There a name may have been planted by
// another member, so no link is followed, only a plain file with one name and an owner that
// belongs there is used, and a file the door makes is given group read and write (and the
// directory's group) whatever the umask, so that every door user of the group can replace it.
// In a directory only its owner may write, none of this applies: what is there was put there
// by the owner or root.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace bixo::platform {

// What the rules depend on: whether others may write the directory, its sticky bit, its group.
struct DirSharing {
  bool shared = false;  // group or others may write it
  bool sticky = false;  // only an entry's owner may remove or rename it
  gid_t gid = 0;
};

// The directory part of a mapped path ("." when there is none).
std::string DirOf(const std::string& path);
// The rules of the directory that holds path (not shared when it cannot be looked at).
DirSharing SharingOf(const std::string& path);

// Whether an opened file may be used in a shared directory: one name only, and, to be written,
// owned by this process's user, by root, or a member's file of the directory's group (reading
// a stranger's file there shows nothing of the door user's); false with errno EPERM otherwise.
bool FitForShared(int fd, const DirSharing& dir, bool writing);
// The mode and group a file made in dir gets: group read and write in a shared directory, and
// the directory's group where it is not already the file's (best effort: a group this user is
// not in stays as it was).
void ShareNewFile(int fd, const DirSharing& dir);

// Opens mapped with open(2) flags (O_CREAT allowed). In a shared directory no link is
// followed, an existing file must be FitForShared (for writing unless O_RDONLY) and a new one
// is made with ShareNewFile;
// elsewhere it is a plain open with mode 0666 under the umask. -1 with errno set.
int OpenInDir(const std::string& mapped, int flags);

// "owned by alice:games, mode 0644", for the log.
std::string OwnerAndMode(const struct stat& st);
// Why the entry at mapped was refused in a shared directory with err (ELOOP or EPERM: "it is a
// symbolic link ..."), or empty when that was not the refusal.
std::string SharedRefusal(const std::string& mapped, int err);

}  // namespace bixo::platform
