// Files in a directory that others may write, on real directories and, where a second user is
// needed, in a child process that drops to another user (as root only): what the doors make there
// is group-writable whatever the umask, nothing planted under a file's name is followed or
// used, a replacement keeps the file the group's, and a sticky directory's file of another user
// is still replaced. In a directory only its owner may write, links are followed as before.
#include <bixo/platform/files.h>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/mail_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using bixo::platform::Access;
using bixo::platform::Create;
using bixo::platform::Share;

constexpr uid_t kOtherUser = 65534;   // nobody: a door user with no files of its own here
constexpr gid_t kDoorGroup = 54321;   // the group the door users share
constexpr uid_t kStranger = 54322;    // a user outside that group

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs fn in a child as kOtherUser of kDoorGroup under umask 022; its exit code (0: fn held).
int AsOtherDoorUser(const std::function<bool()>& fn) {
  pid_t child = fork();
  if (child == 0) {
    gid_t groups[] = {kDoorGroup};
    umask(022);
    if (setgroups(1, groups) != 0 || setgid(kDoorGroup) != 0 || setuid(kOtherUser) != 0) _exit(2);
    _exit(fn() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class SharedDir : public ::testing::Test {
 protected:
  testenv::TempDir tmp{"bixo_shared_"};
  std::string dir;      // the shared directory, with a slash at the end
  std::string secret;   // a file only its owner may read, outside it
  mode_t oldMask = 0;

  void SetUp() override {
    chmod(tmp.path.c_str(), 0755);
    dir = tmp.path + "data/";
    fs::create_directory(dir);
    MakeShared(02775);
    secret = tmp.path + "secret";
    std::ofstream(secret) << "root:x:0:0\n";
    chmod(secret.c_str(), 0600);
    oldMask = umask(022);
  }
  void TearDown() override { umask(oldMask); }
  // The directory's mode and, as root, the door users' group.
  void MakeShared(mode_t mode) {
    if (geteuid() == 0 && chown(dir.c_str(), 0, kDoorGroup) != 0) ADD_FAILURE() << "chown";
    chmod(dir.c_str(), mode);
  }
};

TEST_F(SharedDir, WhatTheDoorMakesThereIsGroupWritableWhateverTheUmask) {
  struct {
    const char* name;
    std::function<bool(const std::string&)> make;
  } cases[] = {
      {"lock file", [](const std::string& p) {
         int fd = bixo::platform::OpenFile(p, Access::ReadWrite, Share::Exclusive, Create::IfMissing);
         return fd >= 0 && bixo::platform::CloseFile(fd);
       }},
      {"log", [](const std::string& p) { return bixo::platform::AppendToFile(p, "line\r\n"); }},
      {"new table", [](const std::string& p) { return bixo::platform::ReplaceFile(p, "table"); }},
      {"flow file", [](const std::string& p) { return bixo::platform::AppendWholeLine(p, "^/x"); }},
  };
  for (auto& c : cases) {
    const std::string path = dir + c.name;
    ASSERT_TRUE(c.make(path)) << c.name << ": " << std::strerror(errno);
    EXPECT_EQ(ModeOf(path), 0664u) << c.name;
  }
  // A replacement repairs a file that an earlier umask left 0644, and keeps it the group's.
  const std::string old = dir + "old";
  std::ofstream(old) << "before";
  chmod(old.c_str(), 0644);
  ASSERT_TRUE(bixo::platform::ReplaceFile(old, "after"));
  EXPECT_EQ(ModeOf(old), 0664u);
  EXPECT_EQ(Read(old), "after");
  // In a directory only its owner may write, the umask decides as it always did.
  chmod(dir.c_str(), 0755);
  ASSERT_TRUE(bixo::platform::AppendToFile(dir + "private", "x"));
  EXPECT_EQ(ModeOf(dir + "private"), 0644u);
}

TEST_F(SharedDir, NothingPlantedUnderAFilesNameIsFollowedOrUsed) {
  // Each way in to a shared file's name; the temporary name of a replacement included.
  struct {
    const char* name;
    std::function<bool(const std::string&)> use;
  } uses[] = {
      {"read", [](const std::string& p) { return bixo::platform::ReadFileBytes(p, 100).has_value(); }},
      {"lock", [](const std::string& p) {
         int fd = bixo::platform::OpenFile(p, Access::ReadWrite, Share::Exclusive, Create::IfMissing);
         return fd >= 0 && bixo::platform::CloseFile(fd);
       }},
      {"append", [](const std::string& p) { return bixo::platform::AppendToFile(p, "x"); }},
      {"replace", [](const std::string& p) { return bixo::platform::ReplaceFile(p, "x"); }},
      {"flow line", [](const std::string& p) { return bixo::platform::AppendWholeLine(p, "^/x"); }},
  };
  struct {
    const char* kind;
    std::function<void(const std::string& name)> plant;
    const char* reason;
  } plants[] = {
      {"symbolic link", [&](const std::string& n) { ASSERT_EQ(symlink(secret.c_str(), n.c_str()), 0); },
       "symbolic link"},
      {"hard link", [&](const std::string& n) { ASSERT_EQ(link(secret.c_str(), n.c_str()), 0); },
       "hard link"},
  };
  for (auto& p : plants) {
    for (auto& u : uses) {
      const std::string name = dir + "raptoets.sco";
      fs::remove(name);
      p.plant(name);
      errno = 0;
      EXPECT_FALSE(u.use(name)) << p.kind << ", " << u.name;
      int err = errno;
      EXPECT_NE(bixo::platform::FailureReason(name, err).find(p.reason), std::string::npos)
          << p.kind << ", " << u.name << ": " << bixo::platform::FailureReason(name, err);
      EXPECT_EQ(Read(secret), "root:x:0:0\n") << p.kind << ", " << u.name;
      EXPECT_EQ(ModeOf(secret), 0600u) << p.kind << ", " << u.name;
    }
  }
  // A link under the replacement's own new name is not written through either.
  fs::remove(dir + "raptoets.sco");
  const std::string temp = dir + ".raptoets.sco." + std::to_string(geteuid()) + ".new";
  ASSERT_EQ(symlink(secret.c_str(), temp.c_str()), 0);
  EXPECT_FALSE(bixo::platform::ReplaceFile(dir + "raptoets.sco", "x"));
  EXPECT_EQ(Read(secret), "root:x:0:0\n");
  EXPECT_TRUE(fs::is_symlink(temp));
}

TEST_F(SharedDir, AFileOfAStrangerIsRefusedAndNamedWithItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const std::string name = dir + "oneliners.dat";
  std::ofstream(name) << "planted\r\n";
  ASSERT_EQ(chown(name.c_str(), kStranger, kStranger), 0);
  EXPECT_FALSE(bixo::platform::AppendToFile(name, "x"));
  EXPECT_FALSE(bixo::platform::ReplaceFile(name, "x"));
  const std::string why = bixo::platform::FailureReason(name, errno);
  EXPECT_NE(why.find("owned by " + std::to_string(kStranger)), std::string::npos) << why;
  EXPECT_EQ(Read(name), "planted\r\n");
  // Reading it shows nothing of the door user's: that may be done.
  EXPECT_TRUE(bixo::platform::ReadFileBytes(name, 100).has_value());
  // A member's file of the directory's group is one of the house.
  ASSERT_EQ(chown(name.c_str(), kStranger, kDoorGroup), 0);
  EXPECT_TRUE(bixo::platform::ReplaceFile(name, "x"));
}

TEST_F(SharedDir, AnotherDoorUserReplacesTheFirstOnesFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
  for (mode_t mode : {02775, 03775}) {
    MakeShared(mode);
    const std::string table = dir + "raptoets.sco";
    fs::remove(table);
    // The first door user (root here) makes the table under umask 022.
    ASSERT_TRUE(bixo::platform::ReplaceFile(table, "first"));
    struct stat before;
    ASSERT_EQ(stat(table.c_str(), &before), 0);
    EXPECT_EQ(AsOtherDoorUser([&] {
                return bixo::platform::ReplaceFile(table, "second") &&
                       bixo::platform::AppendToFile(dir + "bixo.log", "line\r\n");
              }),
              0)
        << std::oct << mode;
    EXPECT_EQ(Read(table), "second") << std::oct << mode;
    struct stat after;
    ASSERT_EQ(stat(table.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0660, 0660u) << std::oct << mode;
    EXPECT_EQ(after.st_gid, kDoorGroup) << std::oct << mode;
    // Sticky: the other user cannot rename over the first one's file, so it is written in place.
    if (mode & S_ISVTX) {
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    // And back: the first user replaces what the second left.
    EXPECT_TRUE(bixo::platform::ReplaceFile(table, "third")) << std::strerror(errno);
    EXPECT_EQ(Read(table), "third");
    EXPECT_EQ(ModeOf(dir + "bixo.log") & 0660, 0660u);
    fs::remove(dir + "bixo.log");
  }
}

TEST_F(SharedDir, AFileOrDirectoryTheDoorCannotWriteIsNamedWithItsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
  const std::string table = dir + "raptoets.sco";
  std::ofstream(table) << std::string(440, '\0');
  chmod(table.c_str(), 0644);  // as a first user's umask left it
  std::string why;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  auto tell = [&](const std::string& path) {
    errno = 0;
    bool replaced = bixo::platform::ReplaceFile(path, "x");
    std::string r = bixo::platform::FailureReason(path, errno) + "\n";
    ssize_t ignored = write(pipeFds[1], r.data(), r.size());
    (void)ignored;
    return !replaced;
  };
  const std::string closed = tmp.path + "closed/";
  fs::create_directory(closed);
  chmod(closed.c_str(), 0755);
  EXPECT_EQ(AsOtherDoorUser([&] { return tell(table) && tell(closed + "raptoets.sco"); }), 0);
  close(pipeFds[1]);
  char buf[1024];
  ssize_t n = read(pipeFds[0], buf, sizeof buf);
  close(pipeFds[0]);
  why.assign(buf, n > 0 ? size_t(n) : 0);
  EXPECT_NE(why.find("Permission denied (owned by root:"), std::string::npos) << why;
  EXPECT_NE(why.find(", mode 0644)"), std::string::npos) << why;
  EXPECT_NE(why.find("the directory " + closed.substr(0, closed.size() - 1) +
                     " cannot be written: owned by root:root, mode 0755"),
            std::string::npos)
      << why;
}

TEST_F(SharedDir, ADirectoryOnlyItsOwnerWritesStillFollowsLinks) {
  chmod(dir.c_str(), 0755);
  const std::string shared = tmp.path + "table";
  std::ofstream(shared) << "old";
  ASSERT_EQ(symlink(shared.c_str(), (dir + "raptoets.sco").c_str()), 0);
  EXPECT_TRUE(bixo::platform::ReplaceFile(dir + "raptoets.sco", "new"));
  EXPECT_EQ(Read(shared), "new");
  EXPECT_TRUE(fs::is_symlink(dir + "raptoets.sco"));
}

}  // namespace
