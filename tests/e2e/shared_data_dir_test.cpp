// The doors as several door users of one group run them over one data directory (the Debian
// layout, /var/games/raptoets-like: root's, the group's, setgid, with and without the sticky
// bit), each a real unprivileged process with umask 022, headless (standard output and error
// are files, as under inetd or systemd), its caller on a socket handed over by DOOR32.SYS and
// read with libvterm. As root only: the test makes its users with useradd when they are missing.
//  - Two door users both save scores and wall lines; a table made unwritable by hand is named
//    with its owner and mode in the log and on standard error, and the caller is told.
//  - A member of the group plants links under the shared files' names: each is refused and
//    named in the log, and the files they point to stay as they were, their lines never shown.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/read_file.h"
#include "tests/support/telnet_filter.h"
#include "tests/e2e/door_rig.h"
#include "tools/lib/standin_dropfiles.h"

namespace e2e {
namespace {

using testenv::ReadFile;

namespace fs = std::filesystem;

constexpr const char* kGroup = "bixodoors";
constexpr const char* kFirst = "bixodoor1";
constexpr const char* kSecond = "bixodoor2";
constexpr const char* kAttacker = "bixoplant";
constexpr const char* kEmptyWords = "\r\n\r\n\r\n\r\n";  // every game ends at once, with 0 points
constexpr const char* kNotSaved = "Je score kon niet worden bewaard.";
constexpr int kWait = 20000;

// The test's group and users, made once per machine (several test processes may ask at once,
// so under a lock); false when they cannot be had.
bool EnsureUsers() {
  int lock = open("/tmp/bixo-test-users.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return false;
  if (!getgrnam(kGroup) && std::system((std::string("groupadd ") + kGroup).c_str()) != 0) {
    close(lock);
    return false;
  }
  for (const char* user : {kFirst, kSecond, kAttacker}) {
    if (getpwnam(user)) continue;
    std::string cmd = std::string("useradd -M -N -d /nonexistent -s /usr/sbin/nologin -g ") +
                      kGroup + " " + user;
    if (std::system(cmd.c_str()) != 0) break;
  }
  close(lock);
  return getgrnam(kGroup) && getpwnam(kFirst) && getpwnam(kSecond) && getpwnam(kAttacker);
}

struct User {
  uid_t uid;
  gid_t gid;
};

User UserOf(const char* name) {
  const passwd* pw = getpwnam(name);
  return {pw->pw_uid, pw->pw_gid};
}

// The installation the door users share: the programs, a data directory of the group and a
// node directory per session.
struct Layout {
  testenv::TempDir tmp{"bixo_shared."};
  std::string bin, data;
  explicit Layout(mode_t dataMode) {
    chmod(tmp.path.c_str(), 0755);
    bin = tmp.path + "bin/";
    data = tmp.path + "data/";
    fs::create_directory(bin);
    fs::create_directory(data);
    for (const char* door : {"raptoets", "oneliners"})
      fs::copy_file(BuildDir() + "/" + door, bin + door);
    std::ofstream(data + "raptoets.dat", std::ios::binary) << kEmptyWords;
    chmod(data.c_str(), dataMode);
    if (chown(data.c_str(), 0, getgrnam(kGroup)->gr_gid) != 0) ADD_FAILURE() << "chown";
    chmod(data.c_str(), dataMode);  // chown clears the setgid bit
  }
  std::string Log() const { return ReadFile(data + "bixo.log"); }
};

// One caller of a door run as a door user: a socket handed over by DOOR32.SYS, standard output
// and error files of their own, umask 022.
class UserSession {
 public:
  UserSession(const Layout& layout, const char* door, const char* user, const std::string& caller)
      : node_(layout.tmp.path + "node-" + user + "-" + std::to_string(++count_) + "/") {
    callerScreen.cp437 = true;
    fs::create_directory(node_);
    chmod(node_.c_str(), 0777);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
    line_ = sv[0];
    tools::CallerSetup setup;
    setup.name = caller;
    std::ofstream(node_ + "DOOR32.SYS", std::ios::binary) << tools::MakeDoor32Sys(setup, 3);
    const User u = UserOf(user);
    const std::string program = layout.bin + door, dropFile = node_ + "DOOR32.SYS";
    const std::string out = node_ + "stdout", err = node_ + "stderr";
    const std::string dataDir = "BIXO_DATA_DIR=" + layout.data;
    pid_ = fork();
    if (pid_ == 0) {
      umask(022);
      setsid();
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      dup2(sv[1], 3);
      fcntl(3, F_SETFD, 0);  // the handle DOOR32.SYS names, whatever number it had here
      gid_t groups[] = {u.gid};
      if (setgroups(1, groups) != 0 || setgid(u.gid) != 0 || setuid(u.uid) != 0) _exit(120);
      if (chdir(node_.c_str()) != 0) _exit(121);
      const char* argv[] = {program.c_str(), dropFile.c_str(), nullptr};
      // The wall in English, the game in its own Dutch.
      const char* lang = std::string_view(door) == "oneliners" ? "RAPTOETS_LANG=en" : "RAPTOETS_LANG=nl";
      const char* envp[] = {dataDir.c_str(), lang, "PATH=/usr/bin:/bin", "HOME=/", "TERM=ansi",
                            nullptr};
      execve(program.c_str(), const_cast<char**>(argv), const_cast<char**>(envp));
      _exit(127);
    }
    close(sv[1]);
  }
  ~UserSession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int st;
      waitpid(pid_, &st, 0);
    }
    if (line_ >= 0) close(line_);
  }

  void Type(std::string_view keys) { send(line_, keys.data(), keys.size(), MSG_NOSIGNAL); }
  // Reads the line until cond holds; false when timeoutMs passed first.
  bool WaitFor(const std::function<bool()>& cond, int timeoutMs = kWait) {
    const uint64_t until = NowMs() + uint64_t(timeoutMs);
    while (!cond()) {
      if (NowMs() >= until) return false;
      Pump(20);
    }
    return true;
  }
  bool WaitExit() { return WaitFor([&] { return exited_; }); }
  int exitCode() const { return exitCode_; }
  std::string Stderr() const { return ReadFile(node_ + "stderr"); }
  bool Shows(std::string_view text) const { return callerScreen.Contains(text); }
  std::string Screen() const { return callerScreen.Text(0, 24) + "\nstderr:\n" + Stderr(); }

  VtermTerminal callerScreen;
  std::string raw;  // everything the door sent, telnet taken out (code page 437)
  bool saw(std::string_view text) const { return seen_.find(text) != std::string::npos; }

 private:
  void Pump(int ms) {
    pollfd fd = {lineClosed_ ? -1 : line_, POLLIN, 0};
    char buf[8192];
    if (poll(&fd, 1, ms) > 0 && fd.revents) {
      ssize_t got = recv(line_, buf, sizeof buf, MSG_DONTWAIT);
      if (got > 0) {
        std::string bytes = telnet_.Take(buf, size_t(got));
        raw += bytes;
        callerScreen.Feed(bytes);
        std::string now = callerScreen.Text(0, 24);
        if (now != last_) seen_ += last_ = now;
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        lineClosed_ = true;
      }
    }
    if (!callerScreen.replies.empty()) {
      Type(callerScreen.replies);
      callerScreen.replies.clear();
    }
    int st = 0;
    if (pid_ > 0 && !exited_ && waitpid(pid_, &st, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = tools::ExitCodeOf(st);
      for (int i = 0; i < 5 && !lineClosed_; ++i) Pump(10);
    }
  }

  static inline int count_ = 0;
  std::string node_;
  int line_ = -1;
  bool lineClosed_ = false;
  testsupport::TelnetFilter telnet_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string seen_;  // every screen the caller was shown, one after the other
  std::string last_;
};

bool MenuShown(const UserSession& s) { return s.Shows("1. Start spel") && s.Shows("4. Stoppen"); }

// A game that ends at once (the word list gives only empty words), worth 10 points for each
// key typed ahead, then "4": the door's exit code, -1 when it did not get that far.
int PlayAGame(UserSession& s, int keysAhead = 0) {
  if (!s.WaitFor([&] { return MenuShown(s); })) return -1;
  const size_t mark = s.raw.size();
  s.Type("1" + std::string(size_t(keysAhead), 'x'));
  // The game-over banner's first row, then the menu again once the score is entered, unless
  // the door ends first.
  const std::string banner = "\xDC\xDB\xDB\xDB\xDB\xDB\xDC \xDC";
  size_t at = std::string::npos;
  if (!s.WaitFor([&] {
        at = s.raw.find(banner, mark);
        return (at != std::string::npos && s.raw.find("Start spel", at) != std::string::npos) ||
               s.exitCode() >= 0;
      }))
    return -1;
  if (s.exitCode() < 0) s.Type("4");
  return s.WaitExit() ? s.exitCode() : -1;
}

// The wall, "y", a line, the wall again and a key: the door's exit code.
int LeaveALine(UserSession& s, const std::string& text) {
  if (!s.WaitFor([&] { return s.Shows("Leave a line? (Y/N)"); })) return -1;
  s.Type("y");
  s.Type(text + "\r");
  if (!s.WaitFor([&] { return s.Shows("Press any key to go back to the BBS."); })) return -1;
  s.Type(" ");
  return s.WaitExit() ? s.exitCode() : -1;
}

// The ten names of a score table.
std::vector<std::string> NamesIn(const std::string& table) {
  std::vector<std::string> names;
  for (size_t i = 0; i < 10 && table.size() >= 440; ++i)
    names.push_back(table.substr(36 * i + 1, std::min<size_t>(uint8_t(table[36 * i]), 35)));
  return names;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The door user's own files that links will point at, which only it may read: one per name,
// in a home directory of its own. The path of each.
std::function<std::string(const std::string&)> MakeSecrets(const Layout& layout,
                                                            const std::vector<std::string>& names) {
  const std::string home = layout.tmp.path + "home/";
  fs::create_directory(home);
  const User door = UserOf(kFirst);
  if (chown(home.c_str(), door.uid, door.gid) != 0) ADD_FAILURE() << "chown " << home;
  chmod(home.c_str(), 0700);
  auto secretOf = [home](const std::string& name) { return home + "secret-" + name; };
  for (const auto& name : names) {
    std::ofstream(secretOf(name)) << "geheim:" << name << "\n";
    if (chown(secretOf(name).c_str(), door.uid, door.gid) != 0) ADD_FAILURE() << "chown";
    chmod(secretOf(name).c_str(), 0600);
  }
  return secretOf;
}

// The attacker, a member of the group, plants a link under each name to its secret.
bool PlantLinks(const Layout& layout, const std::vector<std::string>& names,
                const std::function<std::string(const std::string&)>& secretOf) {
  const User attacker = UserOf(kAttacker);
  pid_t planter = fork();
  if (planter == 0) {
    gid_t groups[] = {attacker.gid};
    if (setgroups(1, groups) != 0 || setgid(attacker.gid) != 0 || setuid(attacker.uid) != 0)
      _exit(1);
    for (const auto& name : names)
      if (symlink(secretOf(name).c_str(), (layout.data + name).c_str()) != 0) _exit(2);
    _exit(0);
  }
  int status = 0;
  waitpid(planter, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each secret as it was made.
void ExpectSecretsUntouched(const std::vector<std::string>& names,
                            const std::function<std::string(const std::string&)>& secretOf) {
  for (const auto& name : names) {
    EXPECT_EQ(ReadFile(secretOf(name)), "geheim:" + name + "\n") << name;
    struct stat st;
    ASSERT_EQ(stat(secretOf(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
}

class SharedDataDir : public ::testing::TestWithParam<mode_t> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "runs the doors as users of their own: as root only";
    if (!EnsureUsers()) GTEST_SKIP() << "no group " << kGroup << " and its users (useradd failed)";
  }
};

TEST_P(SharedDataDir, TwoDoorUsersSaveScoresAndWallLinesAndAnUnwritableTableIsNamed) {
  Layout layout(GetParam());
  {
    UserSession a(layout, "raptoets", kFirst, "Anna Eerste");
    EXPECT_EQ(PlayAGame(a, 1), 0) << a.Screen();
  }
  {
    UserSession b(layout, "raptoets", kSecond, "Bert Tweede");
    EXPECT_EQ(PlayAGame(b, 2), 0) << b.Screen();
  }
  {
    UserSession a(layout, "oneliners", kFirst, "Anna Eerste");
    EXPECT_EQ(LeaveALine(a, "Eerste regel"), 0) << a.Screen();
    UserSession b(layout, "oneliners", kSecond, "Bert Tweede");
    EXPECT_EQ(LeaveALine(b, "Tweede regel"), 0) << b.Screen();
    EXPECT_TRUE(b.Shows("Eerste regel")) << b.Screen();
  }
  const std::string table = layout.data + "raptoets.sco";
  std::vector<std::string> names = NamesIn(ReadFile(table));
  std::string listed;
  for (const auto& n : names) listed += "[" + n + "] ";
  EXPECT_TRUE(Has(names, "Anna Eerste") && Has(names, "Bert Tweede")) << listed;
  const std::string wall = ReadFile(layout.data + "oneliners.dat");
  EXPECT_NE(wall.find("Eerste regel"), std::string::npos) << wall;
  EXPECT_NE(wall.find("Tweede regel"), std::string::npos) << wall;
  // Everything the doors made there is the group's to write, though each user's umask is 022.
  for (const char* name : {"raptoets.sco", "raptoets.lck", "oneliners.dat", "oneliners.lck",
                           "bixo.log"}) {
    struct stat st;
    ASSERT_EQ(stat((layout.data + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0660, 0660u) << name;
    EXPECT_EQ(st.st_gid, getgrnam(kGroup)->gr_gid) << name;
  }

  // The sysop looks at the table as root with umask 022 and leaves it root's, 0644.
  ASSERT_EQ(chown(table.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(table.c_str(), 0644), 0);
  const std::string before = ReadFile(table);
  UserSession c(layout, "raptoets", kSecond, "Cor Derde");
  EXPECT_EQ(PlayAGame(c), 101) << c.Screen();
  EXPECT_TRUE(c.saw(kNotSaved)) << c.Screen();
  EXPECT_EQ(ReadFile(table), before);
  const std::string named = "Cannot write the score table " + table +
                            ": Permission denied (owned by root:root, mode 0644)";
  EXPECT_NE(layout.Log().find(named), std::string::npos) << layout.Log();
  EXPECT_NE(c.Stderr().find(named), std::string::npos) << c.Stderr();
}

TEST_P(SharedDataDir, LinksPlantedByAnotherMemberAreRefusedAndNamed) {
  Layout layout(GetParam());
  const std::vector<std::string> names = {"raptoets.lck", "raptoets.sco", "oneliners.lck",
                                          "oneliners.dat"};
  const auto secretOf = MakeSecrets(layout, names);
  // The attacker, a member of the group, plants one link per shared name.
  ASSERT_TRUE(PlantLinks(layout, names, secretOf));

  // Each session meets the first link on its way and is refused there; the link then goes (the
  // sysop's clean-up) so that the next one meets the next link.
  auto refused = [&](const std::string& name) {
    return layout.Log().find(layout.data + name + ": it is a symbolic link") != std::string::npos;
  };
  {
    UserSession s(layout, "raptoets", kFirst, "Anna Eerste");
    EXPECT_EQ(PlayAGame(s), 5) << s.Screen();
    EXPECT_TRUE(s.saw(kNotSaved)) << s.Screen();
    EXPECT_TRUE(refused("raptoets.lck")) << layout.Log();
  }
  fs::remove(layout.data + "raptoets.lck");
  {
    UserSession s(layout, "raptoets", kFirst, "Anna Eerste");
    EXPECT_EQ(PlayAGame(s), 5) << s.Screen();
    EXPECT_TRUE(s.saw(kNotSaved)) << s.Screen();
    EXPECT_TRUE(refused("raptoets.sco")) << layout.Log();
  }
  {
    UserSession s(layout, "oneliners", kFirst, "Anna Eerste");
    EXPECT_EQ(LeaveALine(s, "Hallo"), 0) << s.Screen();
    EXPECT_TRUE(s.saw("your line was not saved")) << s.Screen();
    EXPECT_TRUE(refused("oneliners.dat")) << layout.Log();  // the wall as it is read
    EXPECT_TRUE(refused("oneliners.lck")) << layout.Log();
  }
  fs::remove(layout.data + "oneliners.lck");
  {
    UserSession s(layout, "oneliners", kFirst, "Anna Eerste");
    EXPECT_EQ(LeaveALine(s, "Hallo"), 0) << s.Screen();
    EXPECT_TRUE(s.saw("your line was not saved")) << s.Screen();
    const std::string named = "cannot write the wall " + layout.data +
                              "oneliners.dat: it is a symbolic link";
    EXPECT_NE(layout.Log().find(named), std::string::npos) << layout.Log();
    EXPECT_NE(s.Stderr().find(named), std::string::npos) << s.Stderr();
    EXPECT_FALSE(s.saw("geheim")) << s.Screen();
  }
  ExpectSecretsUntouched(names, secretOf);
}

// A link in the log's place: no file takes the log, so standard error names it.
TEST_P(SharedDataDir, ALinkInPlaceOfTheLogIsRefusedAndNamedOnStandardError) {
  Layout layout(GetParam());
  const std::vector<std::string> names = {"bixo.log"};
  const auto secretOf = MakeSecrets(layout, names);
  ASSERT_TRUE(PlantLinks(layout, names, secretOf));
  UserSession s(layout, "oneliners", kFirst, "Anna Eerste");
  ASSERT_TRUE(s.WaitFor([&] { return s.Shows("Leave a line? (Y/N)"); })) << s.Screen();
  s.Type("n");
  ASSERT_TRUE(s.WaitFor([&] { return s.Shows("Press any key to go back to the BBS."); }));
  s.Type(" ");
  ASSERT_TRUE(s.WaitExit());
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(s.Stderr().find("The log " + layout.data + "bixo.log: it is a symbolic link"),
            std::string::npos)
      << s.Stderr();
  ExpectSecretsUntouched(names, secretOf);
}

// 2775 as the package made it before; 3775 with the sticky bit, as it makes it now.
INSTANTIATE_TEST_SUITE_P(Modes, SharedDataDir, ::testing::Values(02775, 03775),
                         [](const auto& info) { return "Mode" + std::to_string(info.param == 02775 ? 2775 : 3775); });

}  // namespace
}  // namespace e2e
