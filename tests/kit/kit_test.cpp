// The kit as a door author gets it: the build installed into a temporary prefix (the bixo-dev
// component alone), examples/hello-door built from there with its own CMakeLists.txt
// (find_package(BIXO)) and with pkg-config, and from the clone itself (add_subdirectory); each
// program played over a telnet socket that a DOOR32.SYS hands it, as a BBS of today starts a
// door: the caller greeted by name, the line read back, exit code 0. The Enter of the BBS's
// last question is waiting on the line before the door starts; the example's FlushKeys keeps
// it from its first read.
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

#include "tests/support/temp_dir.h"
#include "tests/support/tree_paths.h"
#include "tests/support/vterm_terminal.h"
#include "tools/lib/standin_process.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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

}  // namespace
