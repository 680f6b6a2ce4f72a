// Busy flags and flow lines in a real directory: a flag is removed only while it is the one
// this process made, a link is never followed, and a line is appended whole or not at all.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/mail_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool NeverStale(std::string_view, long long) { return false; }
bool AlwaysStale(std::string_view, long long) { return true; }

class FlagFiles : public ::testing::Test {
 protected:
  testenv::TempDir tmp{"bixo-flags-"};
  std::string Path(const char* name) const { return tmp.path + name; }
};

TEST_F(FlagFiles, AFlagIsRemovedOnlyWhileItIsTheOneThisProcessMade) {
  using bixo::platform::FlagTake;
  bixo::platform::FileStamp mine;
  ASSERT_EQ(bixo::platform::TakeFlagFile(Path("a.bsy"), "1\n", NeverStale, mine), FlagTake::Taken);
  bixo::platform::FileStamp other;
  EXPECT_EQ(bixo::platform::TakeFlagFile(Path("a.bsy"), "2\n", NeverStale, other), FlagTake::Held);
  EXPECT_EQ(Read(Path("a.bsy")), "1\n");
  // Another process took the flag over and put its own in its place: ours is gone, its stays.
  ASSERT_EQ(bixo::platform::TakeFlagFile(Path("a.bsy"), "3\n", AlwaysStale, other), FlagTake::Taken);
  EXPECT_FALSE(bixo::platform::DropFlagFile(Path("a.bsy"), mine));
  EXPECT_EQ(Read(Path("a.bsy")), "3\n");
  EXPECT_TRUE(bixo::platform::DropFlagFile(Path("a.bsy"), other));
  EXPECT_FALSE(fs::exists(Path("a.bsy")));

  // A link under the name is held, never followed, never removed, even when judged stale.
  Write(Path("target"), "keep");
  fs::create_symlink(Path("target"), Path("b.bsy"));
  EXPECT_EQ(bixo::platform::TakeFlagFile(Path("b.bsy"), "4\n", AlwaysStale, mine), FlagTake::Held);
  EXPECT_TRUE(fs::is_symlink(Path("b.bsy")));
  EXPECT_EQ(Read(Path("target")), "keep");
  // No directory to make it in: a failure, not a holder.
  EXPECT_EQ(bixo::platform::TakeFlagFile(Path("none/c.bsy"), "5\n", AlwaysStale, mine), FlagTake::Failed);
  EXPECT_TRUE(bixo::platform::ProcessAlive(getpid()));
  EXPECT_FALSE(bixo::platform::ProcessAlive(0));
  EXPECT_FALSE(bixo::platform::ProcessAlive(-1));
}

TEST_F(FlagFiles, ALineIsAppendedWholeOrNotAtAll) {
  // After a file without its last line end, the line starts on a line of its own.
  Write(Path("a.flo"), "^/out/one");
  ASSERT_TRUE(bixo::platform::AppendWholeLine(Path("a.flo"), "^/out/two"));
  ASSERT_TRUE(bixo::platform::AppendWholeLine(Path("a.flo"), "^/out/three"));
  EXPECT_EQ(Read(Path("a.flo")), "^/out/one\n^/out/two\n^/out/three\n");
  ASSERT_TRUE(bixo::platform::AppendWholeLine(Path("new.flo"), "^/out/x"));
  EXPECT_EQ(Read(Path("new.flo")), "^/out/x\n");

  // A write that runs out of room half-way is cut back off.
  const std::string before = Read(Path("a.flo"));
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  auto* handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = before.size() + 4;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = bixo::platform::AppendWholeLine(Path("a.flo"), "^/out/a-long-name");
  const int err = errno;
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(Read(Path("a.flo")), before);

  // A link in the flow file's place is not written through.
  Write(Path("target"), "keep");
  fs::create_symlink(Path("target"), Path("b.flo"));
  EXPECT_FALSE(bixo::platform::AppendWholeLine(Path("b.flo"), "^/out/y"));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(Read(Path("target")), "keep");
}

}  // namespace
