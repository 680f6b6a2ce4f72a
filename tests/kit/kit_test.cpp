// The kit as a door author gets it: the build installed into a temporary prefix (the bixo-dev
// component alone), examples/hello-door built from there with its own CMakeLists.txt
// (find_package(BIXO)) and with pkg-config, and from the clone itself (add_subdirectory); each
// program played over a telnet socket that a DOOR32.SYS hands it, as a BBS of today starts a
// door: the caller greeted by name, the line read back, exit code 0. The Enter of the BBS's
// last question is waiting on the line before the door starts; the example's FlushKeys keeps
// it from its first read. Beside it, what a door author runs into: a door with names of its own
// in util:: and platform::, a door that skips InitDoorProgram, an older C++ standard and a
// request for BIXO 1.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bixo/version.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_paths.h"
#include "tests/support/vterm_terminal.h"
#include "tools/lib/bbs_files.h"
#include "tools/lib/standin_process.h"

namespace {

using testenv::ReadFile;

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command (paths are the test's own) with its output in log; true for exit 0.
bool RunLogged(const std::string& command, const std::string& log) {
  return std::system((command + " >" + Quoted(log) + " 2>&1").c_str()) == 0;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A door started as a DOOR32.SYS session on a socket, with its console in a pty; the caller's
// end of the socket feeds a terminal.
struct Door32Call {
  int caller = -1;
  tools::ConsolePty pty;
  pid_t pid = -1;
  testsupport::VtermTerminal screen;
  bool lineEnded = false;
  int telnetPhase = 0;  // 0 data, 1 after IAC, 2 the option byte of a verb, 3 in SB, 4 IAC in SB

  // What the caller's telnet client shows of the bytes: its commands taken out (a client that
  // answers nothing leaves the door's offers unanswered).
  std::string Shown(std::string_view bytes) {
    std::string out;
    for (unsigned char b : bytes) {
      switch (telnetPhase) {
        case 0:
          if (b == 255) telnetPhase = 1;
          else out += char(b);
          break;
        case 1:
          if (b == 255) out += char(b);
          telnetPhase = b == 250 ? 3 : (b >= 251 && b <= 254) ? 2 : 0;
          break;
        case 2: telnetPhase = 0; break;
        case 3: if (b == 255) telnetPhase = 4; break;
        default: telnetPhase = b == 240 ? 0 : 3; break;
      }
    }
    return out;
  }

  // Starts program in node/ with node/DOOR32.SYS naming the door's end of the socket; before
  // the door starts, leftover bytes are already on the line.
  bool Start(const std::string& program, const std::string& node, const std::string& name,
             const std::string& leftover) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    caller = sv[0];
    screen.cp437 = true;
    fs::create_directories(node);
    std::ofstream(node + "/DOOR32.SYS", std::ios::binary)
        << "2\r\n" << sv[1] << "\r\n38400\r\nKit BBS\r\n7\r\n" << name << "\r\n" << name
        << "\r\n10\r\n30\r\n1\r\n1\r\n";
    if (send(caller, leftover.data(), leftover.size(), 0) != ssize_t(leftover.size())) return false;
    if (!tools::OpenConsolePty(pty)) return false;
    tools::DoorLaunch launch;
    launch.program = program;
    launch.args = {node + "/DOOR32.SYS"};
    launch.dir = node;
    launch.lineFd = sv[1];
    launch.unset = {"RA", "BIXOOPT", "bixoopt", "BIXO_DROPFILE", "BIXO_CONSOLE", "BIXO_COM1",
                    "BIXO_DATA_DIR", "BIXO_CHARSET"};
    launch.env = {{"TERM", "xterm-256color"}, {"BIXO_LOG", node + "/bixo.log"}};
    pid = tools::SpawnDoor(launch, pty);
    close(sv[1]);
    return pid > 0;
  }

  // Reads both ends until cond holds on the caller's screen, at most ms.
  bool WaitFor(const std::function<bool()>& cond, int ms) {
    const int64_t end = NowMs() + ms;
    char buf[8192];
    while (!cond()) {
      int64_t left = end - NowMs();
      if (left <= 0) return false;
      pollfd fds[2] = {{lineEnded ? -1 : caller, POLLIN, 0}, {pty.master, POLLIN, 0}};
      if (poll(fds, 2, int(left)) <= 0) continue;
      if (fds[0].revents) {
        ssize_t got = recv(caller, buf, sizeof buf, MSG_DONTWAIT);
        if (got > 0) screen.Feed(Shown(std::string_view(buf, size_t(got))));
        else if (got == 0 || errno != EAGAIN) lineEnded = true;
      }
      if (fds[1].revents && read(pty.master, buf, sizeof buf) <= 0) fds[1].fd = -1;
    }
    return true;
  }

  bool Shows(const std::string& text) const { return screen.Dump().find(text) != std::string::npos; }

  void Type(const std::string& keys) { send(caller, keys.data(), keys.size(), MSG_NOSIGNAL); }

  // The exit code once the door has ended within ms (its console read meanwhile), else -1.
  int ExitCode(int ms) {
    int status = 0;
    const int64_t end = NowMs() + ms;
    while (NowMs() < end) {
      if (tools::WaitForExit(pid, 50, &status)) {
        pid = -1;
        return tools::ExitCodeOf(status);
      }
      WaitFor([] { return false; }, 50);
    }
    return -1;
  }

  ~Door32Call() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      int st;
      waitpid(pid, &st, 0);
    }
    if (caller >= 0) close(caller);
    tools::CloseConsolePty(pty);
  }
};

TEST(Kit, HelloDoorBuildsFromAnInstalledPrefixAndPlaysFromADoor32Sys) {
  const std::string build = testenv::BuildDir();
  const std::string source = testenv::SourceDir();
  testenv::TempDir tmp("bixo-kit-");
  const std::string prefix = tmp.path + "prefix";
  ASSERT_TRUE(RunLogged("cmake --install " + Quoted(build) + " --prefix " + Quoted(prefix) +
                      " --component bixo-dev",
                  tmp.path + "install.log"))
      << ReadFile(tmp.path + "install.log");
  const std::string libdir = prefix + "/" + BIXO_INSTALL_LIBDIR;
  for (const std::string f : {"/include/bixo/bixo.h", "/include/bixo/version.h"})
    EXPECT_TRUE(fs::exists(prefix + f)) << f;
  EXPECT_TRUE(fs::exists(libdir + "/libbixo.a"));
  EXPECT_NE(ReadFile(libdir + "/cmake/BIXO/BIXOConfigVersion.cmake")
                .find("set(PACKAGE_VERSION \"" BIXO_VERSION "\")"),
            std::string::npos);
  EXPECT_NE(ReadFile(libdir + "/pkgconfig/bixo.pc").find("prefix=" + prefix + "\n"),
            std::string::npos);
  // Nothing of the library's inside is installed.
  for (const auto& e : fs::recursive_directory_iterator(prefix + "/include"))
    EXPECT_EQ(fs::relative(e.path(), prefix + "/include").generic_string().rfind("bixo", 0), 0u)
        << e.path();

  const std::string example = source + "/examples/hello-door";
  const std::string byCmake = tmp.path + "cmake-build";
  ASSERT_TRUE(RunLogged("cmake -S " + Quoted(example) + " -B " + Quoted(byCmake) + " -G Ninja" +
                      " -DCMAKE_CXX_COMPILER=" + Quoted(BIXO_CXX) +
                      " -DCMAKE_PREFIX_PATH=" + Quoted(prefix) + " && cmake --build " +
                      Quoted(byCmake),
                  tmp.path + "cmake.log"))
      << ReadFile(tmp.path + "cmake.log");

  const std::string pc = "PKG_CONFIG_PATH=" + Quoted(libdir + "/pkgconfig") + " pkg-config";
  ASSERT_TRUE(RunLogged(pc + " --modversion bixo", tmp.path + "version.log"));
  EXPECT_EQ(ReadFile(tmp.path + "version.log"), BIXO_VERSION "\n");
  const std::string byPkgConfig = tmp.path + "pkg-config-build";
  fs::create_directories(byPkgConfig);
  ASSERT_TRUE(RunLogged(std::string(BIXO_CXX) + " " + Quoted(example + "/main.cpp") + " -o " +
                      Quoted(byPkgConfig + "/hello-door") + " $(" + pc + " --cflags --libs bixo)",
                  tmp.path + "pkg-config.log"))
      << ReadFile(tmp.path + "pkg-config.log");

  // Without an installation: the library built from the clone with the example.
  const std::string fromClone = tmp.path + "clone-build";
  ASSERT_TRUE(RunLogged("cmake -S " + Quoted(example) + " -B " + Quoted(fromClone) + " -G Ninja" +
                      " -DCMAKE_CXX_COMPILER=" + Quoted(BIXO_CXX) + " -DBIXO_SOURCE=" +
                      Quoted(source) + " && cmake --build " + Quoted(fromClone) + " -j 4",
                  tmp.path + "clone.log"))
      << ReadFile(tmp.path + "clone.log");

  for (const std::string& dir : {byCmake, byPkgConfig, fromClone}) {
    SCOPED_TRACE(dir);
    Door32Call call;
    ASSERT_TRUE(call.Start(dir + "/hello-door", dir + "/node1", "Kit Caller", "\r\n"));
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("Say something: "); }, 10000))
        << call.screen.Dump();
    EXPECT_EQ(call.screen.Row(0).substr(0, 18), "Hello, Kit Caller!");
    EXPECT_EQ(call.screen.At(0, 0).attr & 0x0F, 14) << "yellow";
    call.Type("Hello from the kit\r\n");
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("You said: Hello from the kit"); }, 10000))
        << call.screen.Dump();
    EXPECT_EQ(call.ExitCode(10000), 0) << call.screen.Dump();
  }
}

// Installs the build's kit (the bixo-dev component alone) into tmp/prefix; its LIBDIR.
std::string InstallKit(const testenv::TempDir& tmp) {
  const std::string prefix = tmp.path + "prefix";
  EXPECT_TRUE(RunLogged("cmake --install " + Quoted(testenv::BuildDir()) + " --prefix " +
                            Quoted(prefix) + " --component bixo-dev",
                        tmp.path + "install.log"))
      << ReadFile(tmp.path + "install.log");
  return prefix + "/" + BIXO_INSTALL_LIBDIR;
}

// The compiler with the installed kit's flags: "CXX ... $(pkg-config --cflags --libs bixo)".
std::string CompileWithKit(const std::string& libdir, const std::string& source,
                           const std::string& out, const std::string& extra = "") {
  return std::string(BIXO_CXX) + " " + extra + " " + Quoted(source) + " -o " + Quoted(out) +
         " $(PKG_CONFIG_PATH=" + Quoted(libdir + "/pkgconfig") +
         " pkg-config --cflags --libs bixo)";
}

// A door of its own names util::Trim and platform::Init, as doors did before BIXO 2: they are
// its own, beside the library's bixo::util::Trim, and the door links and plays.
TEST(Kit, ADoorWithItsOwnUtilAndPlatformNamesLinksAndPlays) {
  testenv::TempDir tmp("bixo-kit-");
  const std::string libdir = InstallKit(tmp);
  const std::string source = tmp.path + "own.cpp";
  std::ofstream(source) << R"(#include <bixo/bixo.h>
#include <string>
namespace util { std::string Trim(const std::string& s) { return "[" + s + "]"; } }
namespace platform { int Init() { return 7; } }
int main() {
  bixo::door::session::InitDoorProgram();
  bixo::door::session::DoorStart();
  bixo::door::console::Write(util::Trim(bixo::util::Trim("  own  ")) + " " +
                             std::to_string(platform::Init()) + "\r\n");
}
)";
  ASSERT_TRUE(RunLogged(CompileWithKit(libdir, source, tmp.path + "own-door"), tmp.path + "cc.log"))
      << ReadFile(tmp.path + "cc.log");
  Door32Call call;
  ASSERT_TRUE(call.Start(tmp.path + "own-door", tmp.path + "node1", "Own Names", ""));
  EXPECT_TRUE(call.WaitFor([&] { return call.Shows("[own] 7"); }, 10000)) << call.screen.Dump();
  EXPECT_EQ(call.ExitCode(10000), 0) << call.screen.Dump();
}

// A door that calls DoorStart without InitDoorProgram stops there, naming the call, before it
// touches the session: the EXITINFO.BBS-less node directory it runs in stays as it was.
TEST(Kit, ADoorWithoutInitDoorProgramStopsAtDoorStartNamingTheCall) {
  testenv::TempDir tmp("bixo-kit-");
  const std::string libdir = InstallKit(tmp);
  const std::string source = tmp.path + "noinit.cpp";
  std::ofstream(source) << R"(#include <bixo/bixo.h>
int main() {
  bixo::door::session::DoorStart();
  bixo::door::console::Write("should not get here\r\n");
}
)";
  ASSERT_TRUE(RunLogged(CompileWithKit(libdir, source, tmp.path + "noinit"), tmp.path + "cc.log"))
      << ReadFile(tmp.path + "cc.log");
  const std::string node = tmp.path + "node1";
  fs::create_directories(node);
  std::ofstream(node + "/DOOR32.SYS") << "0\r\n0\r\n0\r\nKit BBS\r\n1\r\nA\r\nA\r\n10\r\n30\r\n1\r\n1\r\n";
  const std::string run = "cd " + Quoted(node) + " && env -u RA " + Quoted(tmp.path + "noinit") +
                          " DOOR32.SYS </dev/null 2>" + Quoted(tmp.path + "err.log") + " >" +
                          Quoted(tmp.path + "out.log");
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(tmp.path + "err.log").find("call bixo::door::session::InitDoorProgram() first"),
            std::string::npos)
      << ReadFile(tmp.path + "err.log");
  EXPECT_EQ(ReadFile(tmp.path + "out.log").find("should not get here"), std::string::npos);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(node)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"DOOR32.SYS"}) << "nothing written beside it";
}

// The installed archive holds the library a door runs, and none of the tests' hooks into it:
// no fake clock to set, no hook in place of the program's end, no command line of a test's,
// no delete made to fail.
TEST(Kit, TheInstalledLibraryHasNoTestOnlySymbol) {
  testenv::TempDir tmp("bixo-kit-");
  const std::string libdir = InstallKit(tmp);
  ASSERT_TRUE(RunLogged("nm -C --defined-only " + Quoted(libdir + "/libbixo.a"), tmp.path + "nm.log"));
  const std::string symbols = ReadFile(tmp.path + "nm.log");
  ASSERT_NE(symbols.find("bixo::door::session::DoorStart()"), std::string::npos) << "nm read it";
  for (const char* name : {"UseFakeClock", "UseRealClock", "SetTerminateHook", "SetProgramArguments",
                           "ReportsBelowScreen", "RefuseDeletesOf"})
    EXPECT_EQ(symbols.find(std::string("bixo::platform::") + name + "("), std::string::npos) << name;
}

// The kit's promises about versions and standards: pkg-config asks for C++20, an older
// standard stops at the headers' #error with the reason, and a BIXO 1 request is refused
// with CMake's message, since BIXO 2 renamed everything.
TEST(Kit, TheKitAsksForCxx20AndRefusesABixo1Request) {
  testenv::TempDir tmp("bixo-kit-");
  const std::string libdir = InstallKit(tmp);
  const std::string pc = "PKG_CONFIG_PATH=" + Quoted(libdir + "/pkgconfig") + " pkg-config";
  ASSERT_TRUE(RunLogged(pc + " --cflags bixo", tmp.path + "cflags.log"));
  EXPECT_NE(ReadFile(tmp.path + "cflags.log").find("-std=c++20"), std::string::npos)
      << ReadFile(tmp.path + "cflags.log");

  const std::string hello = testenv::SourceDir() + "/examples/hello-door/main.cpp";
  EXPECT_FALSE(RunLogged(std::string(BIXO_CXX) + " -std=c++17 -fsyntax-only -I" +
                             Quoted(tmp.path + "prefix/include") + " " + Quoted(hello),
                         tmp.path + "cxx17.log"));
  EXPECT_NE(ReadFile(tmp.path + "cxx17.log").find("BIXO's headers need C++20"), std::string::npos)
      << ReadFile(tmp.path + "cxx17.log");

  EXPECT_TRUE(fs::exists(tmp.path + "prefix/share/doc/bixo/writing-doors.md"));

  for (const std::string request : {"1.0", "1"}) {
    SCOPED_TRACE(request);
    const std::string project = tmp.path + "old-" + request;
    fs::create_directories(project);
    std::ofstream(project + "/CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.22)\nproject(old CXX)\nfind_package(BIXO " << request
        << " REQUIRED)\n";
    const std::string log = project + "/configure.log";
    EXPECT_FALSE(RunLogged("cmake -S " + Quoted(project) + " -B " + Quoted(project + "/b") +
                               " -G Ninja -DCMAKE_PREFIX_PATH=" + Quoted(tmp.path + "prefix"),
                           log));
    const std::string said = ReadFile(log);
    EXPECT_NE(said.find("requested version \"" + request + "\""), std::string::npos) << said;
    EXPECT_NE(said.find("version: " BIXO_VERSION), std::string::npos) << said;
  }
}

// A local RemoteAccess session in a BBS tree: the door's console is a pty, which shows the
// sysop's screen and takes the sysop's keys (the caller is the sysop).
struct LocalCall {
  tools::ConsolePty pty;
  pid_t pid = -1;
  testsupport::VtermTerminal screen;

  bool Start(const std::string& program, const std::string& tree) {
    screen.cp437 = false;
    if (!tools::OpenConsolePty(pty)) return false;
    tools::DoorLaunch launch;
    launch.program = program;
    launch.dir = tree;
    launch.unset = {"BIXOOPT", "bixoopt", "BIXO_DROPFILE", "BIXO_CONSOLE", "BIXO_COM1",
                    "BIXO_DATA_DIR", "BIXO_CHARSET"};
    launch.env = {{"TERM", "xterm-256color"}, {"RA", tree}};
    pid = tools::SpawnDoor(launch, pty);
    return pid > 0;
  }
  bool WaitFor(const std::function<bool()>& cond, int ms) {
    const int64_t end = NowMs() + ms;
    char buf[8192];
    while (!cond()) {
      int64_t left = end - NowMs();
      if (left <= 0) return false;
      pollfd fd = {pty.master, POLLIN, 0};
      if (poll(&fd, 1, int(left)) <= 0) continue;
      ssize_t got = read(pty.master, buf, sizeof buf);
      if (got <= 0) return cond();
      screen.Feed(std::string_view(buf, size_t(got)));
    }
    return true;
  }
  bool Shows(const std::string& text) const { return screen.Dump().find(text) != std::string::npos; }
  void Type(const std::string& keys) { (void)!write(pty.master, keys.data(), keys.size()); }
  int ExitCode(int ms) {
    int status = 0;
    const int64_t end = NowMs() + ms;
    while (NowMs() < end) {
      if (tools::WaitForExit(pid, 50, &status)) {
        pid = -1;
        return tools::ExitCodeOf(status);
      }
      WaitFor([] { return false; }, 50);
    }
    return -1;
  }
  ~LocalCall() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      int st;
      waitpid(pid, &st, 0);
    }
    tools::CloseConsolePty(pty);
  }
};

// The compilers to build the examples with: the build's, and clang++ where it is installed.
std::vector<std::string> Compilers() {
  std::vector<std::string> out = {BIXO_CXX};
  if (std::system("command -v clang++ >/dev/null 2>&1") == 0) out.push_back("clang++");
  return out;
}

// Builds examples/NAME from the installed kit with CMake and with pkg-config, for each
// compiler; the programs built.
std::vector<std::string> BuildExample(const testenv::TempDir& tmp, const std::string& libdir,
                                      const std::string& name) {
  std::vector<std::string> programs;
  const std::string example = testenv::SourceDir() + "/examples/" + name;
  const std::string prefix = tmp.path + "prefix";
  int n = 0;
  for (const std::string& cxx : Compilers()) {
    const std::string byCmake = tmp.path + name + "-cmake-" + std::to_string(n);
    EXPECT_TRUE(RunLogged("cmake -S " + Quoted(example) + " -B " + Quoted(byCmake) + " -G Ninja" +
                              " -DCMAKE_CXX_COMPILER=" + Quoted(cxx) + " -DCMAKE_PREFIX_PATH=" +
                              Quoted(prefix) + " && cmake --build " + Quoted(byCmake),
                          byCmake + ".log"))
        << ReadFile(byCmake + ".log");
    programs.push_back(byCmake + "/" + name);
    const std::string byPc = tmp.path + name + "-pc-" + std::to_string(n);
    fs::create_directories(byPc);
    EXPECT_TRUE(RunLogged(cxx + " -Wall -Wextra -Werror " + Quoted(example + "/main.cpp") +
                              " -o " + Quoted(byPc + "/" + name) + " $(PKG_CONFIG_PATH=" +
                              Quoted(libdir + "/pkgconfig") + " pkg-config --cflags --libs bixo)",
                          byPc + ".log"))
        << ReadFile(byPc + ".log");
    programs.push_back(byPc + "/" + name);
    ++n;
  }
  return programs;
}

// The small game, built every way, played from a DOOR32.SYS: the colour menu, a word typed in
// the field, the sysop's Alt-B bonus, the shared top list with the caller on it, and the end.
TEST(Kit, TheTypingRaceExampleBuildsEveryWayAndPlays) {
  testenv::TempDir tmp("bixo-kit-");
  const std::string libdir = InstallKit(tmp);
  for (const std::string& program : BuildExample(tmp, libdir, "typing-race")) {
    SCOPED_TRACE(program);
    Door32Call call;
    const std::string dir = fs::path(program).parent_path();
    ASSERT_TRUE(call.Start(program, dir + "/node1", "Race Caller", "\r\n"));
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("Choice: "); }, 10000)) << call.screen.Dump();
    EXPECT_TRUE(call.Shows("1. Play"));
    const std::string alt_b = "\x1b" "b";  // Alt-B on the sysop's keyboard
    ASSERT_EQ(write(call.pty.master, alt_b.data(), alt_b.size()), ssize_t(alt_b.size()));
    call.WaitFor([] { return false; }, 300);
    call.Type("1");
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("Type: toetsenbord"); }, 10000));
    call.Type("toetsenbord\r");
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("Score: 31"); }, 10000)) << call.screen.Dump();
    call.Type("2");
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("31 Race Caller"); }, 10000))
        << call.screen.Dump();
    call.Type("3");
    EXPECT_EQ(call.ExitCode(10000), 0) << call.screen.Dump();
    EXPECT_EQ(ReadFile(dir + "/typing-race.top"), "31 Race Caller\n");
  }
}

// The utility door, built every way, in a multi-line RemoteAccess tree: the display file
// beside it, the callers of USERON.BBS by line, and a message left in line 2's NODE2.RA.
TEST(Kit, TheWhoDoorExampleBuildsEveryWayAndPlays) {
  testenv::TempDir tmp("bixo-kit-");
  const std::string libdir = InstallKit(tmp);
  int n = 0;
  for (const std::string& program : BuildExample(tmp, libdir, "who-door")) {
    SCOPED_TRACE(program);
    const std::string tree = tmp.path + "bbs" + std::to_string(n++) + "/";
    fs::create_directories(tree);
    tools::BbsLayout layout = tools::DemoLayout(tree);
    layout.multiLine = true;
    layout.usersOn = {{"Sysop Demo", "Sysop", "Demo City", 1}, {"Anna Smit", "Anna", "Utrecht", 2}};
    ASSERT_TRUE(tools::WriteBbsTree(tree, layout));
    std::ofstream(fs::path(program).parent_path() / "WHO.ASC") << "Welcome to the who door\r\n";
    LocalCall call;
    ASSERT_TRUE(call.Start(program, tree));
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("Message for line"); }, 10000))
        << call.screen.Dump();
    EXPECT_TRUE(call.Shows("Welcome to the who door"));
    EXPECT_TRUE(call.Shows("line 1: Sysop Demo (Demo City)"));
    EXPECT_TRUE(call.Shows("line 2: Anna Smit (Utrecht)"));
    call.Type("2");
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("Text: "); }, 10000));
    call.Type("tot zo\r");
    ASSERT_TRUE(call.WaitFor([&] { return call.Shows("Sent."); }, 10000)) << call.screen.Dump();
    EXPECT_EQ(call.ExitCode(10000), 0) << call.screen.Dump();
    EXPECT_EQ(ReadFile(tree + "NODE2.RA"), "Message from Sysop Demo: tot zo\r\n");
  }
}

}  // namespace
