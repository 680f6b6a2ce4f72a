// The Debian packages as a sysop and a door author meet them: tools/build-debs builds raptoets
// and libbixo-dev from the tree (lintian finds no error), apt installs both, a door user in
// group games plays a word of the installed game and leaves a line on the installed wall, each
// from a DOOR32.SYS over a socket and without any setting, the hello-door example builds
// against the installed kit with CMake and with pkg-config and greets its caller, the installed
// examples name the package's paths, logrotate rotates the doors' log, and the purge leaves
// nothing of theirs behind: every path that the packages or their scripts touch is as it was
// before them (another package installed meanwhile does not count). It installs into this machine, so it runs as root only, and
// one at a time on the machine: other checkouts run their suites here at the same time, so it
// holds a lock file in /tmp for its whole run.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <bixo/version.h>

#include "tests/support/telnet_filter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_paths.h"
#include "tests/support/vterm_terminal.h"
#include "tools/lib/standin_dropfiles.h"
#include "tools/lib/standin_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::VtermTerminal;

constexpr const char* kPackages[] = {"raptoets", "libbixo-dev"};
constexpr const char* kStateDir = "/var/games/raptoets";
// apt waits this long for another apt or dpkg on the machine (install-deps of another suite).
constexpr const char* kAptGet = "DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600";

uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// A word for the shell, in single quotes.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int code = -1;
  std::string out;  // standard output and error
};

// Runs a shell command line made of the test's own paths; its exit code and output.
Result Sh(const std::string& command) {
  Result r;
  FILE* p = popen(("(" + command + ") 2>&1 </dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t got; (got = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, got);
  int st = pclose(p);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string Tail(const std::string& s, size_t n = 4000) {
  return s.size() <= n ? s : "..." + s.substr(s.size() - n);
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Whether dpkg knows the package at all: installed, or removed with its files kept.
bool Known(const std::string& pkg) {
  Result r = Sh("dpkg-query -W -f='${db:Status-Status}' " + Quote(pkg));
  std::string state = Trimmed(r.out);
  return r.code == 0 && !state.empty() && state != "not-installed";
}

// One path as it stands: "absent", or its type and mode (octal), owner and group; "empty"
// after a directory with nothing in it.
std::string PathState(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "absent";
  std::ostringstream line;
  line << std::oct << st.st_mode << std::dec << " " << st.st_uid << ":" << st.st_gid;
  std::error_code ec;
  if (S_ISDIR(st.st_mode) && fs::is_empty(path, ec)) line << " empty";
  return line.str();
}

// The package whose files name the path, "" for none.
std::string OwnerPackage(const std::string& path) {
  Result r = Sh("dpkg-query -S " + Quote(path) + " 2>/dev/null");
  return r.code == 0 ? Trimmed(r.out.substr(0, r.out.find(':'))) : "";
}

// Every path that the packages and their maintainer scripts can touch: each entry of the
// packages (their directories included), each absolute path that a script names, and whatever
// lies below the packages' own directories (those named after raptoets or bixo).
struct TouchedPaths {
  std::vector<std::string> paths;  // from the packages and their scripts
  std::vector<std::string> ownDirs;

  // The paths, and everything now below the own directories, sorted, each once.
  std::vector<std::string> Now() const {
    std::set<std::string> all(paths.begin(), paths.end());
    for (const auto& dir : ownDirs) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
           it.increment(ec))
        all.insert(it->path().string());
    }
    return {all.begin(), all.end()};
  }
};

// The paths of the debs and of their scripts (unpacked into scratch).
bool CollectTouchedPaths(const std::vector<std::string>& debs, const std::string& scratch,
                         TouchedPaths& out, std::string& error) {
  std::set<std::string> paths;
  const std::regex absolute(R"((/[A-Za-z0-9_.+-]+)+)");
  for (const std::string& deb : debs) {
    Result files = Sh("dpkg-deb --fsys-tarfile " + Quote(deb) + " | tar -t");
    if (files.code != 0) return error = files.out, false;
    std::istringstream in(files.out);
    for (std::string f; std::getline(in, f);) {
      if (f.rfind("./", 0) != 0) continue;
      while (f.size() > 2 && f.back() == '/') f.pop_back();
      if (f.size() > 2) paths.insert(f.substr(1));
    }
    const std::string control = scratch + "/" + fs::path(deb).filename().string() + ".control";
    Result unpacked = Sh("dpkg-deb -e " + Quote(deb) + " " + Quote(control));
    if (unpacked.code != 0) return error = unpacked.out, false;
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
      const std::string text = ReadAll(control + "/" + script);
      for (std::sregex_iterator m(text.begin(), text.end(), absolute), e; m != e; ++m)
        if (m->position() == 0 || std::isspace(uint8_t(text[size_t(m->position()) - 1])))
          paths.insert(m->str());
    }
  }
  out.paths.assign(paths.begin(), paths.end());
  for (const auto& p : out.paths) {
    const std::string name = fs::path(p).filename().string();
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    if (lower.find("raptoets") != std::string::npos || lower.find("bixo") != std::string::npos)
      out.ownDirs.push_back(p);
  }
  return true;
}

// The states of the paths, by path.
std::map<std::string, std::string> States(const std::vector<std::string>& paths) {
  std::map<std::string, std::string> states;
  for (const auto& p : paths) states[p] = PathState(p);
  return states;
}

// The machine-wide lock: held from the first look at dpkg's state to the purge.
struct MachineLock {
  MachineLock() {
    fd = open("/tmp/raptoets-debian-packages-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~MachineLock() {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
};

// Purges both packages when the test ends, however it ends, once it has installed them.
struct InstalledPackages {
  bool installed = false;
  Result Purge() {
    installed = false;
    return Sh(std::string(kAptGet) + " purge raptoets libbixo-dev");
  }
  ~InstalledPackages() {
    if (installed) Purge();
  }
};

// One caller of an installed door: a socket handed over by DOOR32.SYS, the door run as the
// unprivileged door user, its console a pty that is read on the side (the sysop's screen).
class InstalledDoorSession {
 public:
  InstalledDoorSession(const std::string& program, const std::string& callerName) {
    callerScreen.cp437 = true;  // no BIXO_CHARSET: the door sends code page 437
    sysopScreen.cp437 = false;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
    if (!tools::OpenConsolePty(pty_)) return;
    line_ = sv[0];
    // The node directory, readable for the door user (the test's temporary root is private).
    chmod(node.path.c_str(), 0755);
    tools::CallerSetup caller;
    caller.name = callerName;
    std::ofstream(node.path + "DOOR32.SYS", std::ios::binary) << tools::MakeDoor32Sys(caller, sv[1]);
    tools::DoorLaunch launch;
    // A BBS's door user: no group of its own that could write the state directory, but a
    // member of games.
    launch.program = "/usr/bin/setpriv";
    launch.args = {"--reuid=nobody", "--regid=nogroup", "--groups=games", "--", program,
                   node.path + "DOOR32.SYS"};
    launch.dir = node.path;
    launch.lineFd = sv[1];
    // Nothing of the test's own environment tells the door where its files are.
    for (char** e = environ; *e; ++e) {
      std::string name(*e, strcspn(*e, "="));
      if (name.rfind("BIXO", 0) == 0 || name.rfind("bixo", 0) == 0 || name.rfind("RAPTOETS", 0) == 0 ||
          name == "RA")
        launch.unset.push_back(name);
    }
    pid_ = tools::SpawnDoor(launch, pty_);
    close(sv[1]);
  }
  ~InstalledDoorSession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int st;
      waitpid(pid_, &st, 0);
    }
    if (line_ >= 0) close(line_);
    tools::CloseConsolePty(pty_);
  }

  bool started() const { return pid_ > 0; }
  void Type(std::string_view keys) { send(line_, keys.data(), keys.size(), MSG_NOSIGNAL); }

  // Reads both sides until cond holds; false when timeoutMs passed first.
  bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
    const uint64_t until = NowMs() + uint64_t(timeoutMs);
    while (!cond()) {
      if (NowMs() >= until) return false;
      Pump(20);
    }
    return true;
  }
  bool WaitExit(int timeoutMs) { return WaitFor([&] { return exited_; }, timeoutMs); }
  bool lineClosed() const { return lineClosed_; }
  int exitCode() const { return exitCode_; }
  std::string Screens() const {
    return "caller:\n" + callerScreen.Text(0, 24) + "\nsysop:\n" + sysopScreen.Text(0, 24);
  }

  testenv::TempDir node{"raptoets_deb."};
  VtermTerminal callerScreen, sysopScreen;

 private:
  void Pump(int ms) {
    pollfd fds[2] = {{lineClosed_ ? -1 : line_, POLLIN, 0}, {pty_.master, POLLIN, 0}};
    char buf[8192];
    if (poll(fds, 2, ms) > 0) {
      if (fds[0].revents) {
        ssize_t got = recv(line_, buf, sizeof buf, MSG_DONTWAIT);
        if (got > 0) callerScreen.Feed(telnet_.Take(buf, size_t(got)));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) lineClosed_ = true;
      }
      if (fds[1].revents) {
        ssize_t got = read(pty_.master, buf, sizeof buf);
        if (got > 0) sysopScreen.Feed(std::string_view(buf, size_t(got)));
      }
    }
    if (!callerScreen.replies.empty()) {
      Type(callerScreen.replies);
      callerScreen.replies.clear();
    }
    if (!sysopScreen.replies.empty()) {
      ssize_t ignored = write(pty_.master, sysopScreen.replies.data(), sysopScreen.replies.size());
      (void)ignored;
      sysopScreen.replies.clear();
    }
    int st = 0;
    if (pid_ > 0 && !exited_ && waitpid(pid_, &st, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = tools::ExitCodeOf(st);
    }
  }

  int line_ = -1;
  bool lineClosed_ = false;
  testsupport::TelnetFilter telnet_;
  tools::ConsolePty pty_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

// The word in the playfield (inside the frame, rows 6-17): the run of capitals and its column;
// an empty text when none shows.
struct ShownWord {
  std::string text;
  int col = -1;
};

ShownWord WordOnScreen(const VtermTerminal& t) {
  for (int r = 5; r <= 16; ++r) {
    ShownWord w;
    for (int c = 1; c <= 78; ++c) {
      uint32_t ch = t.At(c, r).ch;
      if (ch >= 'A' && ch <= 'Z') {
        if (w.text.empty()) w.col = c;
        w.text += char(ch);
      } else if (!w.text.empty()) {
        break;
      }
    }
    if (!w.text.empty()) return w;
  }
  return {};
}

bool MenuShown(const VtermTerminal& t) {
  return t.RowContains(20, "1. Start spel") && t.RowContains(20, "4. Stoppen");
}

// The game-over banner's first half blocks (CP437 DCh, DBh) on its first row.
bool BannerShown(const VtermTerminal& t) { return t.RowContains(9, "\u2584\u2588\u2588\u2588"); }

struct ScoreEntry {
  std::string name;
  int32_t score = 0;
};

// The first entry of raptoets.sco: ten names of 36 bytes (a length byte first), then ten
// little-endian scores.
ScoreEntry FirstScore(const std::string& b) {
  ScoreEntry e;
  if (b.size() < 440) return e;
  e.name = b.substr(1, std::min<size_t>(uint8_t(b[0]), 35));
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + 360);
  e.score = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  return e;
}

gid_t GamesGid() {
  const group* g = getgrnam("games");
  return g ? g->gr_gid : gid_t(-1);
}

// One word of the real word list typed whole: its letters and the ten bonus points. The score
// the word made, -1 when the game did not get that far. No more keys are typed, so the next
// word crawls to the margin and ends the game (FinishGame).
void TypeOneWord(InstalledDoorSession& s, int& scored) {
  const VtermTerminal& t = s.callerScreen;
  ASSERT_TRUE(s.WaitFor([&] { return MenuShown(t); }, 30000)) << s.Screens();
  s.Type("1");
  // The word slides in a letter at a time; once it moves left whole it is all on the screen.
  ShownWord last, whole;
  ASSERT_TRUE(s.WaitFor([&] {
    ShownWord now = WordOnScreen(t);
    if (!now.text.empty() && now.text == last.text && now.col < last.col) whole = now;
    if (now.text != last.text || now.col != last.col) last = now;
    return !whole.text.empty();
  }, 30000)) << s.Screens();
  std::string keys = whole.text;
  for (char& c : keys) c = char(c - 'A' + 'a');
  s.Type(keys);
  const int expected = int(keys.size()) + 10;
  ASSERT_TRUE(s.WaitFor([&] { return t.RowContains(21, "Score : " + std::to_string(expected)); }, 20000))
      << "typed " << keys << "\n" << s.Screens();
  scored = expected;
}

// The game ends when the word reaches the margin (about half a minute at the first level's
// pace), the score goes into the table, and "4" leaves the door.
void FinishGame(InstalledDoorSession& s) {
  const VtermTerminal& t = s.callerScreen;
  ASSERT_TRUE(s.WaitFor([&] { return BannerShown(t); }, 120000)) << s.Screens();
  ASSERT_TRUE(s.WaitFor([&] { return !BannerShown(t) && MenuShown(t); }, 30000)) << s.Screens();
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(20000)) << "the door did not end after 4\n" << s.Screens();
  EXPECT_EQ(s.exitCode(), 0);
}

// A line left on the installed wall.
void LeaveALine(InstalledDoorSession& s, const std::string& line) {
  const VtermTerminal& t = s.callerScreen;
  ASSERT_TRUE(s.WaitFor([&] { return t.Contains("Een regel achterlaten? (J/N)"); }, 30000)) << s.Screens();
  s.Type("j");
  s.Type(line + "\r");
  ASSERT_TRUE(s.WaitFor([&] { return t.Contains("Druk op een toets om terug te gaan naar de BBS."); }, 30000))
      << s.Screens();
  s.Type(" ");
  ASSERT_TRUE(s.WaitExit(20000)) << s.Screens();
  EXPECT_EQ(s.exitCode(), 0);
}

// The example door, built, plays a caller over DOOR32.SYS: greeted by name, a line said back.
void GreetWith(const std::string& program) {
  InstalledDoorSession s(program, "Pakket Auteur");
  ASSERT_TRUE(s.started());
  const VtermTerminal& t = s.callerScreen;
  ASSERT_TRUE(s.WaitFor([&] { return t.Contains("Pakket Auteur"); }, 20000)) << s.Screens();
  s.Type("echo uit het pakket\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.lineClosed() && t.Contains("You said: echo uit het pakket"); },
                        20000))
      << s.Screens();
  ASSERT_TRUE(s.WaitExit(20000)) << s.Screens();
  EXPECT_EQ(s.exitCode(), 0);
}

// The text of an installed file, gzipped or not.
std::string InstalledText(const std::string& path) {
  if (fs::exists(path)) return ReadAll(path);
  return Sh("zcat " + Quote(path + ".gz")).out;
}

// The installed launch examples and man pages name the package's program and directories,
// never the /opt/raptoets of a build installed by hand; the pages' footers carry the version.
void ExpectInstalledExamplesNameThePackage() {
  const std::string launch = "/usr/share/doc/raptoets/launch/";
  const std::string inetd = InstalledText(launch + "inetd.conf");
  EXPECT_NE(inetd.find("nowait bbs /usr/bin/env env BIXO_CHARSET=utf8 /usr/games/raptoets "
                       "/etc/raptoets/DOOR32.SYS"),
            std::string::npos) << inetd;
  const std::string service = InstalledText(launch + "raptoets-telnet@.service");
  EXPECT_NE(service.find("\nExecStart=/usr/games/raptoets /etc/raptoets/DOOR32.SYS\n"),
            std::string::npos) << service;
  EXPECT_NE(service.find("\nUMask=0002\n"), std::string::npos) << service;
  EXPECT_NE(service.find("/usr/share/games/raptoets"), std::string::npos) << service;
  const std::string footer = std::string("\"RapToets ") + BIXO_VERSION + "\" \"Games\"";
  for (const char* page : {"raptoets", "oneliners"}) {
    const std::string man = InstalledText(std::string("/usr/share/man/man6/") + page + ".6");
    EXPECT_NE(man.substr(0, man.find('\n')).find(footer), std::string::npos)
        << page << ".6: " << man.substr(0, man.find('\n'));
    EXPECT_EQ(man.find("/opt/raptoets"), std::string::npos) << page << ".6";
  }
  const std::string man = InstalledText("/usr/share/man/man6/raptoets.6");
  EXPECT_NE(man.find("/usr/games/raptoets /etc/raptoets/DOOR32.SYS"), std::string::npos);
  EXPECT_NE(man.find(launch + "DOOR32.SYS"), std::string::npos);
  for (const std::string& text : {inetd, service})
    EXPECT_EQ(text.find("/opt/raptoets"), std::string::npos) << text;
  // The drop file the examples name goes as it is, CR LF and all.
  EXPECT_EQ(InstalledText(launch + "DOOR32.SYS"),
            ReadAll(testenv::SourceDir() + "/doc/launch/DOOR32.SYS"));
}

// The doors' log in the shared directory, written by a door user, is rotated by the package's
// logrotate file as logrotate runs it (the directory is the group's: it needs "su").
void ExpectLogRotates(const std::string& scratch) {
  if (access("/usr/sbin/logrotate", X_OK) != 0) {
    ADD_FAILURE() << "logrotate is missing (tools/install-deps --tests brings it)";
    return;
  }
  const std::string log = std::string(kStateDir) + "/bixo.log";
  Result wrote = Sh("setpriv --reuid=nobody --regid=nogroup --groups=games -- sh -c " +
                    Quote("echo 'a line of the doors' >> " + log));
  ASSERT_EQ(wrote.code, 0) << wrote.out;
  Result rotated = Sh("logrotate -f -s " + Quote(scratch + "logrotate.state") +
                      " /etc/logrotate.d/raptoets");
  EXPECT_EQ(rotated.code, 0) << rotated.out;
  EXPECT_FALSE(fs::exists(log)) << rotated.out;
  EXPECT_NE(ReadAll(log + ".1").find("a line of the doors"), std::string::npos) << rotated.out;
}

TEST(DebianPackages, BuiltInstalledPlayedAndPurgedWithoutATrace) {
#ifdef BIXO_SANITIZED_SUITE
  GTEST_SKIP() << "dpkg-buildpackage builds the packages without the sanitizers: the plain "
                  "suite (./test) runs this";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "installs Debian packages into this machine: run as root";
  for (const char* tool : {"/usr/bin/dpkg", "/usr/bin/apt-get", "/usr/bin/setpriv"})
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing: not a Debian system";
  if (access("/usr/bin/dpkg-buildpackage", X_OK) != 0)
    GTEST_SKIP() << "dpkg-buildpackage is missing (tools/install-deps --tests brings it)";
  const std::string source = testenv::SourceDir();
  if (GamesGid() == gid_t(-1) || !getgrnam("nogroup") || !getpwnam("nobody"))
    GTEST_SKIP() << "no group games, group nogroup or user nobody on this machine";

  const uint64_t askedAt = NowMs();
  MachineLock lock;
  // Other checkouts' turns are not this test's time (recorded, not judged).
  RecordProperty("LockWaitMs", std::to_string(NowMs() - askedAt));
  ASSERT_GE(lock.fd, 0) << "cannot take /tmp/raptoets-debian-packages-test.lock";
  for (const char* pkg : kPackages)
    if (Known(pkg))
      GTEST_SKIP() << pkg << " is already on this machine; the test installs and purges its own "
                   << "(apt purge raptoets libbixo-dev to let it run)";
  if (fs::exists(kStateDir))
    GTEST_SKIP() << kStateDir << " exists without the package; the purge would take it";

  testenv::TempDir work("raptoets_debs.");
  const std::string debs = work.path + "debs";
  Result built = Sh(Quote(source + "/tools/build-debs") + " " + Quote(debs));
  ASSERT_EQ(built.code, 0) << Tail(built.out);
  RecordProperty("Lintian", Tail(built.out, 2000));
  Result arch = Sh("dpkg-architecture -qDEB_HOST_MULTIARCH");
  ASSERT_EQ(arch.code, 0) << arch.out;
  const std::string libdir = "/usr/lib/" + Trimmed(arch.out);
  Result version = Sh("dpkg-parsechangelog -l " + Quote(source + "/debian/changelog") +
                      " -S Version");
  ASSERT_EQ(version.code, 0) << version.out;
  Result hostArch = Sh("dpkg --print-architecture");
  const std::string suffix = "_" + Trimmed(version.out) + "_" + Trimmed(hostArch.out) + ".deb";
  const std::string gameDeb = debs + "/raptoets" + suffix, kitDeb = debs + "/libbixo-dev" + suffix;
  ASSERT_TRUE(fs::exists(gameDeb)) << built.out;
  ASSERT_TRUE(fs::exists(kitDeb)) << built.out;

  // What the packages and their scripts can touch, as it is before they come: compared with
  // the same after the purge, so another package installed meanwhile does not count, while
  // anything of ours left behind does. An empty directory of no package that the packages
  // ship too (a /var/games made by hand) is one that dpkg takes on the purge as its own.
  TouchedPaths touched;
  std::string collectError;
  ASSERT_TRUE(CollectTouchedPaths({gameDeb, kitDeb}, work.path, touched, collectError))
      << collectError;
  ASSERT_TRUE(std::count(touched.paths.begin(), touched.paths.end(), "/var/games/raptoets"))
      << "the package does not ship " << kStateDir;
  const std::map<std::string, std::string> before = States(touched.Now());
  std::set<std::string> unownedEmptyDirs;
  for (const auto& [path, state] : before)
    if (state.size() > 6 && state.compare(state.size() - 6, 6, " empty") == 0 &&
        OwnerPackage(path).empty())
      unownedEmptyDirs.insert(path);

  InstalledPackages packages;
  packages.installed = true;
  Result install = Sh(std::string(kAptGet) + " install " + Quote(gameDeb) + " " + Quote(kitDeb));
  ASSERT_EQ(install.code, 0) << Tail(install.out);

  // The programs, the word list and the man pages where a Debian sysop looks; no program is
  // setgid, the state directory is the group's.
  for (const char* prog : {"/usr/games/raptoets", "/usr/games/oneliners"}) {
    struct stat st;
    ASSERT_EQ(stat(prog, &st), 0) << prog;
    EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u) << prog;
  }
  EXPECT_TRUE(fs::exists("/usr/share/games/raptoets/raptoets.dat"));
  EXPECT_TRUE(fs::exists("/usr/share/man/man6/raptoets.6.gz"));
  EXPECT_TRUE(fs::exists("/usr/share/man/man6/oneliners.6.gz"));
  // The kit in the multiarch library directory, the headers in /usr/include/bixo.
  for (const std::string& kit : {libdir + "/libbixo.a", libdir + "/cmake/BIXO/BIXOConfig.cmake",
                                 libdir + "/pkgconfig/bixo.pc", std::string("/usr/include/bixo/bixo.h")})
    EXPECT_TRUE(fs::exists(kit)) << kit;
  Result pcLibdir = Sh("pkg-config --variable=libdir bixo");
  EXPECT_EQ(Trimmed(pcLibdir.out), libdir);
  struct stat state;
  ASSERT_EQ(stat(kStateDir, &state), 0) << kStateDir << " not made";
  // Setgid keeps new files in the group; sticky lets no member swap another's file.
  EXPECT_EQ(state.st_mode & 07777, 03775u);
  EXPECT_EQ(state.st_uid, 0u);
  EXPECT_EQ(state.st_gid, GamesGid());
  Result owner = Sh(std::string("dpkg-query -S ") + kStateDir);
  EXPECT_EQ(owner.code, 0) << kStateDir << " is not the package's: " << owner.out;
  ExpectInstalledExamplesNameThePackage();

  // The game's last word crawls for half a minute: the wall and the example run meanwhile
  // (the game goes on unread; its line and console hold what it sends).
  InstalledDoorSession game("/usr/games/raptoets", "Pakket Speler");
  ASSERT_TRUE(game.started());
  int scored = -1;
  TypeOneWord(game, scored);
  if (HasFatalFailure()) return;
  {
    InstalledDoorSession wall("/usr/games/oneliners", "Pakket Schrijver");
    ASSERT_TRUE(wall.started());
    LeaveALine(wall, "Hallo uit het pakket");
    if (HasFatalFailure()) return;
    EXPECT_NE(ReadAll(std::string(kStateDir) + "/oneliners.dat").find("Hallo uit het pakket"),
              std::string::npos) << "the line is not on the wall in " << kStateDir;
  }

  // The example door, from the kit's documentation, against the installed kit: with CMake
  // (find_package(BIXO)) and with pkg-config.
  const std::string example = work.path + "hello-door";
  Result copied = Sh("cp -r /usr/share/doc/libbixo-dev/examples/hello-door " + Quote(example) +
                     " && find " + Quote(example) + " -name '*.gz' -exec gunzip {} +" +
                     " && chmod -R a+rX " + Quote(work.path));
  ASSERT_EQ(copied.code, 0) << copied.out;
  chmod(work.path.c_str(), 0755);
  Result viaCmake = Sh("cmake -S " + Quote(example) + " -B " + Quote(example + "/build") +
                       " -G Ninja && cmake --build " + Quote(example + "/build"));
  ASSERT_EQ(viaCmake.code, 0) << Tail(viaCmake.out);
  Result viaPkgConfig = Sh("c++ -std=c++20 -o " + Quote(work.path + "hello-pc") + " " +
                           Quote(example) + "/*.cpp $(pkg-config --cflags --libs bixo)");
  ASSERT_EQ(viaPkgConfig.code, 0) << Tail(viaPkgConfig.out);
  Result found = Sh("find " + Quote(example + "/build") + " -maxdepth 1 -type f -perm -u+x");
  std::string cmakeBuilt = Trimmed(found.out);
  ASSERT_FALSE(cmakeBuilt.empty() || cmakeBuilt.find('\n') != std::string::npos)
      << "one program expected in the example's build:\n" << found.out;
  GreetWith(cmakeBuilt);
  if (HasFatalFailure()) return;
  GreetWith(work.path + "hello-pc");
  if (HasFatalFailure()) return;

  FinishGame(game);
  if (HasFatalFailure()) return;
  const std::string sco = std::string(kStateDir) + "/raptoets.sco";
  struct stat st;
  ASSERT_EQ(stat(sco.c_str(), &st), 0) << "no score table in " << kStateDir;
  EXPECT_EQ(st.st_gid, GamesGid()) << "the score table is not the group's";
  ScoreEntry first = FirstScore(ReadAll(sco));
  EXPECT_EQ(first.name, "Pakket Speler");
  EXPECT_EQ(first.score, scored);
  ExpectLogRotates(work.path);

  // The purge takes everything: the programs, the kit, the scores, the wall and the log, and
  // every directory that the packages made.
  Result purge = packages.Purge();
  ASSERT_EQ(purge.code, 0) << Tail(purge.out);
  const std::map<std::string, std::string> after = States(touched.Now());
  std::set<std::string> all;
  for (const auto* states : {&before, &after})
    for (const auto& entry : *states) all.insert(entry.first);
  std::string leftBehind, changed, retaken;
  for (const std::string& path : all) {
    auto was = before.find(path), is = after.find(path);
    const std::string then = was == before.end() ? "absent" : was->second;
    const std::string now = is == after.end() ? "absent" : is->second;
    if (then == now) continue;
    if (then == "absent") {
      // Another package's, installed meanwhile, is not ours.
      if (OwnerPackage(path).empty()) leftBehind += "  " + path + " " + now + "\n";
    } else if (now == "absent" && unownedEmptyDirs.count(path)) {
      retaken += path + " ";
    } else {
      changed += "  " + path + ": " + then + " -> " + now + "\n";
    }
  }
  // A directory that dpkg took as its own goes back as it was.
  for (const auto& path : unownedEmptyDirs) {
    if (PathState(path) != "absent") continue;
    struct stat st{};
    std::istringstream state(before.at(path));
    unsigned mode = 0, uid = 0, gid = 0;
    char colon = 0;
    state >> std::oct >> mode >> std::dec >> uid >> colon >> gid;
    mkdir(path.c_str(), mode & 07777);
    chmod(path.c_str(), mode & 07777);
    if (chown(path.c_str(), uid, gid) != 0 || stat(path.c_str(), &st) != 0)
      ADD_FAILURE() << "cannot put back " << path;
  }
  if (!retaken.empty()) RecordProperty("RetakenByDpkg", retaken);
  EXPECT_EQ(leftBehind, "") << "left behind by the purge";
  EXPECT_EQ(changed, "") << "changed or gone after the purge";
}

}  // namespace
