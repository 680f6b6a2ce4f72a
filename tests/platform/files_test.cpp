// The file layer on real files: sharing modes between two opens and two processes, whole-file
// reads, appends that several writers make at once, safe replacement, and the DOS environment.
#include <bixo/platform/files.h>

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using bixo::platform::Access;
using bixo::platform::Create;
using bixo::platform::Share;

// These tests drive the platform file calls with DOS-style paths and then check the results on
// disk by independent means: plain streams, stat and directory listings. Every test gets its own
// temporary tree holding one seven-byte file, Bbs/ExitInfo.bbs, so changes made by one test cannot
// reach the next. Where locking or a killed writer matters, a forked child plays the other
// program; it must leave through _exit so that it never runs the parent's cleanup. Several checks
// read errno or LastFailureWasSharing right after the failing call, before another file call can
// change them.
class Files : public ::testing::Test {
 protected:
  std::string root;
  std::string cwd;

  void SetUp() override {
    root = testenv::MakeTempDir("bixo_files_");
    fs::create_directories(root + "/Bbs");
    Write("/Bbs/ExitInfo.bbs", "session");
    cwd = fs::current_path();
  }
  void TearDown() override {
    // ExistsDeleteAndDirectories moves into the tree, so the old directory is restored before the
    // tree goes.
    fs::current_path(cwd);
    fs::remove_all(root);
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root + rel) << text; }
  // Reads through a plain stream instead of the platform layer, so the contents can be checked
  // while a lock is held. A missing file gives an empty string.
  std::string Read(const std::string& rel) {
    std::ifstream in(root + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Upper case and backslashes make each open go through the path mapping as well.
  std::string Dos() { return root + "\\BBS\\EXITINFO.BBS"; }
};

TEST_F(Files, SharingModesBetweenTwoOpens) {
  struct Open { Access access; Share share; };
  struct { Open first, second; bool secondOpens; } cases[] = {
      {{Access::Read, Share::DenyWrite}, {Access::Read, Share::DenyWrite}, true},
      {{Access::Read, Share::DenyWrite}, {Access::ReadWrite, Share::Exclusive}, false},
      {{Access::Read, Share::DenyWrite}, {Access::Write, Share::DenyWrite}, false},
      {{Access::ReadWrite, Share::Exclusive}, {Access::Read, Share::DenyWrite}, false},
      {{Access::ReadWrite, Share::Exclusive}, {Access::Write, Share::Exclusive}, false},
      {{Access::Write, Share::DenyWrite}, {Access::Read, Share::DenyWrite}, false},
      {{Access::ReadWrite, Share::DenyNone}, {Access::ReadWrite, Share::DenyNone}, true},
      {{Access::ReadWrite, Share::DenyNone}, {Access::ReadWrite, Share::Exclusive}, true},
      {{Access::Read, Share::DenyWrite}, {Access::ReadWrite, Share::DenyNone}, true},
  };
  for (auto& c : cases) {
    int a = bixo::platform::OpenFile(Dos(), c.first.access, c.first.share);
    ASSERT_GE(a, 0);
    errno = 0;
    int b = bixo::platform::OpenFile(Dos(), c.second.access, c.second.share);
    if (c.secondOpens) {
      EXPECT_GE(b, 0);
    } else {
      EXPECT_EQ(b, -1);
      EXPECT_EQ(errno, EACCES);  // a sharing violation, as DOS reported it
    }
    if (b >= 0) bixo::platform::CloseFile(b);
    bixo::platform::CloseFile(a);
    // Closing releases the lock.
    int again = bixo::platform::OpenFile(Dos(), c.second.access, c.second.share);
    EXPECT_GE(again, 0);
    bixo::platform::CloseFile(again);
  }
}

// Whether /proc/locks shows process pid blocked in the queue of a flock() lock.
bool WaitsInTheLockQueue(pid_t pid) {
  std::ifstream in("/proc/locks");
  std::string line;
  const std::string who = " " + std::to_string(pid) + " ";
  while (std::getline(in, line))
    if (line.find("-> FLOCK") != std::string::npos && line.find(who) != std::string::npos)
      return true;
  return false;
}

// A waiting open is a waiter in the kernel's queue of the lock (not a process that looks again
// now and then), and the holder's release hands the lock over at once, long before its wait
// would have run out.
TEST_F(Files, AWaitingOpenBlocksOnTheLockAndGetsItWhenLetGo) {
  for (Share share : {Share::Exclusive, Share::DenyWrite}) {
    int held = bixo::platform::OpenFile(Dos(), Access::ReadWrite, Share::Exclusive);
    ASSERT_GE(held, 0);
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(done[0]);
      close(held);  // the lock belongs to the open file, which the fork shares
      int fd = bixo::platform::OpenFile(Dos(), Access::Read, share, Create::No, 600000);
      char got = fd >= 0 ? 'y' : 'n';
      _exit(write(done[1], &got, 1) == 1 && fd >= 0 ? 0 : 1);
    }
    close(done[1]);
    bool queued = false;
    for (int i = 0; i < 10000 && !queued; ++i) {
      queued = WaitsInTheLockQueue(child);
      if (!queued) poll(nullptr, 0, 1);
    }
    EXPECT_TRUE(queued) << "the waiting open is not in the lock's queue";
    pollfd p{done[0], POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the open did not wait for the holder";
    bixo::platform::CloseFile(held);
    EXPECT_EQ(poll(&p, 1, 60000), 1) << "the release did not hand the lock over";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(done[0]);
  }
}

// A lock still held when the wait runs out is a sharing conflict, as without a wait, and the
// timer that ended the wait leaves no signal behind for the program's next system call. The
// wait ends near its limit: a bound of five times the limit leaves room for a loaded machine
// and still sees a wait that runs on (a timer armed in the wrong unit, a retry loop).
TEST_F(Files, AWaitThatRunsOutIsASharingConflict) {
  using Clock = std::chrono::steady_clock;
  constexpr uint32_t kWaitMs = 200;
  auto took = [](Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
  };
  int held = bixo::platform::OpenFile(Dos(), Access::ReadWrite, Share::Exclusive);
  ASSERT_GE(held, 0);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(bixo::platform::OpenFile(Dos(), Access::ReadWrite, Share::Exclusive, Create::No, kWaitMs), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_GE(took(start), kWaitMs - 1);
  EXPECT_LT(took(start), 5 * kWaitMs) << "the open waited far beyond its limit";
  EXPECT_TRUE(bixo::platform::LastFailureWasSharing());
  start = Clock::now();
  EXPECT_FALSE(bixo::platform::ReplaceFile(Dos(), "lost", kWaitMs));
  EXPECT_LT(took(start), 5 * kWaitMs) << "the replacement waited far beyond its limit";
  EXPECT_TRUE(bixo::platform::LastFailureWasSharing());
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGRTMIN));
  bixo::platform::CloseFile(held);
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "session");
}

// A lock that can never be taken is no reason to wait: a missing directory or a directory in
// the file's place fails at once, however long the caller would wait.
TEST_F(Files, ALockThatCanNeverBeTakenFailsAtOnce) {
  EXPECT_EQ(bixo::platform::OpenFile(root + "/nodir/x.lck", Access::ReadWrite, Share::Exclusive,
                               Create::IfMissing, 600000),
            -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(bixo::platform::LastFailureWasSharing());
  EXPECT_EQ(bixo::platform::OpenFile(root + "/Bbs", Access::ReadWrite, Share::Exclusive,
                               Create::IfMissing, 600000),
            -1);
  EXPECT_FALSE(bixo::platform::LastFailureWasSharing());
}

TEST_F(Files, TruncateDoesNotEmptyAFileOthersHold) {
  int reader = bixo::platform::OpenFile(Dos(), Access::Read, Share::DenyWrite);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(bixo::platform::OpenFile(Dos(), Access::Write, Share::Exclusive, Create::Truncate), -1);
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "session");
  bixo::platform::CloseFile(reader);
  int writer = bixo::platform::OpenFile(Dos(), Access::Write, Share::Exclusive, Create::Truncate);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(bixo::platform::FileSize(writer), 0);
  bixo::platform::CloseFile(writer);
}

TEST_F(Files, LockHeldByAnotherProcess) {
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only the parent writes the release: should it fail early and go, the read below sees the
    // end of the pipe instead of holding the lock for ever.
    close(release[1]);
    int fd = bixo::platform::OpenFile(Dos(), Access::ReadWrite, Share::Exclusive);
    char c = fd >= 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  errno = 0;
  EXPECT_EQ(bixo::platform::OpenFile(Dos(), Access::Read, Share::DenyWrite), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(bixo::platform::ReadFileBytes(Dos(), 100).has_value());
  EXPECT_FALSE(bixo::platform::ReplaceFile(Dos(), "other"));
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "session");
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  int fd = bixo::platform::OpenFile(Dos(), Access::Read, Share::DenyWrite);
  EXPECT_GE(fd, 0);
  bixo::platform::CloseFile(fd);
  for (int f : {ready[0], ready[1], release[0], release[1]}) close(f);
}

TEST_F(Files, CreatedUnderTheNameAsGivenInTheDirectoryFound) {
  int fd = bixo::platform::OpenFile(root + "\\BBS\\UserDoes.1", Access::Write, Share::DenyNone, Create::IfMissing);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(bixo::platform::WriteBytes(fd, "abc", 3));
  bixo::platform::CloseFile(fd);
  EXPECT_EQ(Read("/Bbs/UserDoes.1"), "abc");
  EXPECT_EQ(bixo::platform::OpenFile(root + "\\BBS\\NOTHERE", Access::Read, Share::DenyNone), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(bixo::platform::OpenFile(root + "\\BBS", Access::Read, Share::DenyNone), -1);  // a directory
}

TEST_F(Files, ReadSeekWriteAndSize) {
  int fd = bixo::platform::OpenFile(Dos(), Access::ReadWrite, Share::Exclusive);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(bixo::platform::FileSize(fd), 7);
  char buf[16] = {};
  EXPECT_EQ(bixo::platform::ReadBytes(fd, buf, sizeof buf), 7);  // short at the end of the file
  EXPECT_TRUE(bixo::platform::SeekTo(fd, 2));
  EXPECT_TRUE(bixo::platform::WriteBytes(fd, "SS", 2));
  EXPECT_FALSE(bixo::platform::SeekTo(fd, -1));
  bixo::platform::CloseFile(fd);
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "seSSion");
}

TEST_F(Files, ReadFileBytesUpToMax) {
  auto all = bixo::platform::ReadFileBytes(Dos(), 100);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(std::string(all->begin(), all->end()), "session");
  auto some = bixo::platform::ReadFileBytes(Dos(), 3);
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(some->size(), 3u);
  Write("/Bbs/Empty", "");
  auto empty = bixo::platform::ReadFileBytes(root + "/bbs/empty", 10);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(bixo::platform::ReadFileBytes(root + "/bbs/missing", 10).has_value());
}

TEST_F(Files, AppendsOfSeveralWritersNeverMix) {
  const std::string log = root + "\\BBS\\Ra.Log";
  constexpr int kWriters = 4, kLines = 200;
  pid_t kids[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    kids[w] = fork();
    ASSERT_GE(kids[w], 0);
    if (kids[w] == 0) {
      std::string line = std::string(90, static_cast<char>('a' + w)) + "\r\n";
      for (int i = 0; i < kLines; ++i) bixo::platform::AppendToFile(log, line);
      _exit(0);
    }
  }
  for (pid_t k : kids) waitpid(k, nullptr, 0);
  std::istringstream in(Read("/Bbs/Ra.Log"));
  std::string line;
  int count[kWriters] = {};
  while (std::getline(in, line)) {
    ASSERT_EQ(line.size(), 91u);
    ASSERT_EQ(line.back(), '\r');
    char c = line[0];
    ASSERT_EQ(line.find_first_not_of(c), 90u) << line;
    ++count[c - 'a'];
  }
  for (int n : count) EXPECT_EQ(n, kLines);
}

TEST_F(Files, ReplaceKeepsModeAndLeavesNoTemporaryFile) {
  chmod((root + "/Bbs/ExitInfo.bbs").c_str(), 0640);
  EXPECT_TRUE(bixo::platform::ReplaceFile(Dos(), "new contents"));
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "new contents");
  struct stat st;
  ASSERT_EQ(stat((root + "/Bbs/ExitInfo.bbs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(bixo::platform::ReplaceFile(root + "\\BBS\\Fresh.Dat", "x"));
  EXPECT_EQ(Read("/Bbs/Fresh.Dat"), "x");
  int entries = 0;
  for (auto& e : fs::directory_iterator(root + "/Bbs")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
  // A reader that holds the file shares it against writers: no replacement meanwhile.
  int reader = bixo::platform::OpenFile(Dos(), Access::Read, Share::DenyWrite);
  EXPECT_FALSE(bixo::platform::ReplaceFile(Dos(), "lost"));
  EXPECT_EQ(errno, EACCES);
  EXPECT_TRUE(bixo::platform::LastFailureWasSharing());
  bixo::platform::CloseFile(reader);
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "new contents");
  EXPECT_FALSE(bixo::platform::ReplaceFile(root + "/nodir/x", "y"));
}

// The names in a directory, sorted.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so sorting is what lets callers compare whole lists.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Files, AReplacementKilledHalfWayIsTakenOverByTheNext) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file size limit kills the writer (SIGXFSZ) in the middle of its new file.
    rlimit small{100, 100};
    setrlimit(RLIMIT_FSIZE, &small);
    bixo::platform::ReplaceFile(Dos(), std::string(1000, 'x'));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "session");
  EXPECT_EQ(Entries(root + "/Bbs").size(), 2u);  // the file and the dead writer's new file
  EXPECT_TRUE(bixo::platform::ReplaceFile(Dos(), "next"));
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "next");
  EXPECT_EQ(Entries(root + "/Bbs"), std::vector<std::string>{"ExitInfo.bbs"});
}

TEST_F(Files, ReplaceGoesThroughASymbolicLink) {
  fs::create_directories(root + "/Shared");
  Write("/Shared/table", "old");
  ASSERT_EQ(symlink("../Shared/table", (root + "/Bbs/Link.dat").c_str()), 0);
  EXPECT_TRUE(bixo::platform::ReplaceFile(root + "\\BBS\\LINK.DAT", "new"));
  EXPECT_TRUE(fs::is_symlink(root + "/Bbs/Link.dat"));
  EXPECT_EQ(Read("/Shared/table"), "new");
  EXPECT_EQ(Entries(root + "/Shared"), std::vector<std::string>{"table"});
  // A link to a file still to come: the file is made where the link points.
  ASSERT_EQ(symlink("../Shared/later", (root + "/Bbs/Later.dat").c_str()), 0);
  EXPECT_TRUE(bixo::platform::ReplaceFile(root + "/Bbs/Later.dat", "first"));
  EXPECT_TRUE(fs::is_symlink(root + "/Bbs/Later.dat"));
  EXPECT_EQ(Read("/Shared/later"), "first");
}

TEST_F(Files, ReplaceLeavesReadOnlyAndOddFilesAlone) {
  chmod((root + "/Bbs/ExitInfo.bbs").c_str(), 0444);
  EXPECT_FALSE(bixo::platform::ReplaceFile(Dos(), "lost"));
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(bixo::platform::LastFailureWasSharing());
  EXPECT_EQ(Read("/Bbs/ExitInfo.bbs"), "session");
  ASSERT_EQ(mkfifo((root + "/Bbs/Fifo").c_str(), 0644), 0);
  fs::create_directories(root + "/Bbs/Dir");
  for (const char* name : {"/Bbs/Fifo", "/Bbs/Dir"}) {
    EXPECT_FALSE(bixo::platform::ReplaceFile(root + name, "x")) << name;
    EXPECT_FALSE(bixo::platform::LastFailureWasSharing()) << name;
  }
  EXPECT_EQ(fs::status(root + "/Bbs/Fifo").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory(root + "/Bbs/Dir"));
}

// Only a plain file opens: a FIFO (with or without a writer), a device or a directory in a
// file's place counts as not opened, at once, and an append to one is skipped.
TEST_F(Files, OnlyPlainFilesOpen) {
  const std::string fifo = root + "/Bbs/Fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (Access a : {Access::Read, Access::ReadWrite}) {
    errno = 0;
    EXPECT_EQ(bixo::platform::OpenFile(fifo, a, Share::DenyNone), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(bixo::platform::OpenFile("/dev/zero", Access::Read, Share::DenyNone), -1);
  EXPECT_EQ(bixo::platform::OpenFile(root + "/Bbs", Access::Read, Share::DenyNone), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(bixo::platform::AppendToFile(fifo, "line\r\n"));  // no reader: not waited for
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(bixo::platform::AppendToFile(fifo, "line\r\n"));  // a reader: still no file
  char buf[16];
  EXPECT_LE(read(reader, buf, sizeof buf), 0);
  close(reader);
  EXPECT_TRUE(bixo::platform::AppendToFile(root + "/Bbs/Log.txt", "line\r\n"));
  EXPECT_EQ(Read("/Bbs/Log.txt"), "line\r\n");
}

TEST_F(Files, ExistsDeleteAndDirectories) {
  EXPECT_TRUE(bixo::platform::FileExists(Dos()));
  EXPECT_FALSE(bixo::platform::FileExists(root + "\\BBS"));
  EXPECT_FALSE(bixo::platform::FileExists(root + "\\BBS\\NONE"));
  EXPECT_TRUE(bixo::platform::ChangeDir(root + "\\bbs\\"));
  EXPECT_EQ(bixo::platform::CurrentDir(), root + "/Bbs");
  EXPECT_TRUE(bixo::platform::DeleteFile("EXITINFO.BBS"));
  EXPECT_FALSE(bixo::platform::FileExists(Dos()));
  EXPECT_FALSE(bixo::platform::DeleteFile("EXITINFO.BBS"));
  EXPECT_FALSE(bixo::platform::ChangeDir(root + "\\NONE"));
  EXPECT_EQ(bixo::platform::CurrentDir(), root + "/Bbs");
}

TEST(ProgramFile, PathOfThisProgram) {
  std::string p = bixo::platform::ProgramPath();
  EXPECT_EQ(p.front(), '/');
  EXPECT_EQ(fs::path(p).filename(), "test_platform");
}

TEST(Environment, UpperCaseNameFirstThenAsGiven) {
  setenv("BIXOTEST_RA", "upper", 1);
  setenv("bixotest_ra", "lower", 1);
  setenv("bixotest_only", "lower only", 1);
  EXPECT_EQ(bixo::platform::GetEnv("bixotest_ra"), "upper");
  EXPECT_EQ(bixo::platform::GetEnv("BixoTest_Ra"), "upper");
  EXPECT_EQ(bixo::platform::GetEnv("bixotest_only"), "lower only");
  EXPECT_EQ(bixo::platform::GetEnv("bixotest_none"), "");
  unsetenv("BIXOTEST_RA");
  unsetenv("bixotest_ra");
  unsetenv("bixotest_only");
}

}  // namespace
