// examples/interbbs-counter as a door author gets it: built from the installed kit with its own
// CMakeLists.txt, then run as the door of two boards of one league, each from a DOOR32.SYS of a
// local session. Between the two runs a stand-in for the mailer carries what board A announced
// in its flow file into board B's secure inbound: B then counts A's caller with its own.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tree_paths.h"
#include "tools/lib/standin_process.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool RunLoggedTo(const std::string& command, const std::string& log) {
  return std::system(("(" + command + ") >" + log + " 2>&1").c_str()) == 0;
}

// One board: its node directory (DOOR32.SYS, the door's data), outbound, inbound, setting.
struct Board {
  Board(const std::string& root, const char* address, const char* name, const char* other) : dir(root) {
    for (const char* d : {"node", "outbound", "inbound"}) fs::create_directories(dir + d);
    std::ofstream(dir + "node/DOOR32.SYS", std::ios::binary)
        << "0\r\n0\r\n38400\r\nKit BBS\r\n7\r\nKit Caller\r\nKit Caller\r\n10\r\n30\r\n1\r\n1\r\n";
    std::ofstream(dir + "league.cfg") << "league Tellers\naddress " << address << "\nboard " << name
                                      << "\nmember " << other << "\noutbound " << dir
                                      << "outbound\ninbound " << dir << "inbound\n";
  }
  // Runs the door once; what its console showed.
  std::string Visit(const std::string& program) {
    tools::ConsolePty pty;
    if (!tools::OpenConsolePty(pty)) return "no pty";
    tools::DoorLaunch launch;
    launch.program = program;
    launch.args = {dir + "node/DOOR32.SYS"};
    launch.dir = dir + "node";
    launch.unset = {"RA", "BIXOOPT", "bixoopt", "BIXO_DROPFILE", "BIXO_CONSOLE", "BIXO_COM1", "BIXO_CHARSET"};
    launch.env = {{"TERM", "xterm-256color"}, {"BIXO_DATA_DIR", dir + "node"},
                  {"COUNTER_LEAGUE", dir + "league.cfg"}};
    pid_t pid = tools::SpawnDoor(launch, pty);
    std::string shown;
    int status = 0;
    for (int i = 0; pid > 0 && i < 400; ++i) {
      pollfd f{pty.master, POLLIN, 0};
      char buf[4096];
      if (poll(&f, 1, 25) > 0) {
        ssize_t n = read(pty.master, buf, sizeof buf);
        if (n > 0) shown.append(buf, size_t(n));
      }
      if (tools::WaitForExit(pid, 0, &status)) pid = -1;
    }
    tools::CloseConsolePty(pty);
    return shown;
  }
  std::string dir;
};

// The mailer's part: every file announced in a flow file of from's outbound goes to to's inbound.
void Deliver(const Board& from, const Board& to) {
  for (auto& e : fs::directory_iterator(from.dir + "outbound")) {
    if (e.path().extension() != ".flo") continue;
    std::istringstream flow(ReadFile(e.path()));
    for (std::string line; std::getline(flow, line);)
      if (line.size() > 1 && line[0] == '^')
        fs::rename(line.substr(1), to.dir + "inbound/" + fs::path(line.substr(1)).filename().string());
    fs::remove(e.path());
  }
}

TEST(Kit, TheInterBbsExampleSharesItsCounterBetweenTwoBoards) {
  testenv::TempDir tmp("bixo-counter-");
  const std::string prefix = tmp.path + "prefix", build = tmp.path + "build";
  ASSERT_TRUE(RunLoggedTo("cmake --install " + testenv::BuildDir() + " --prefix " + prefix + " --component bixo-dev",
                  tmp.path + "install.log"))
      << ReadFile(tmp.path + "install.log");
  ASSERT_TRUE(RunLoggedTo("cmake -S " + testenv::SourceDir() + "/examples/interbbs-counter -B " + build +
                      " -G Ninja -DCMAKE_CXX_COMPILER=" BIXO_CXX " -DCMAKE_PREFIX_PATH=" + prefix +
                      " && cmake --build " + build,
                  tmp.path + "build.log"))
      << ReadFile(tmp.path + "build.log");
  const std::string door = build + "/interbbs-counter";

  Board a(tmp.path + "a/", "2:280/1", "Board A", "2:280/2"), b(tmp.path + "b/", "2:280/2", "Board B", "2:280/1");
  EXPECT_NE(a.Visit(door).find("Callers here: 1, in the league: 1"), std::string::npos);
  EXPECT_NE(a.Visit(door).find("Callers here: 2, in the league: 2"), std::string::npos);
  Deliver(a, b);
  const std::string shown = b.Visit(door);
  EXPECT_NE(shown.find("Callers here: 1, in the league: 3"), std::string::npos) << shown;
  EXPECT_TRUE(fs::is_empty(b.dir + "inbound"));
  Deliver(b, a);
  EXPECT_NE(a.Visit(door).find("Callers here: 3, in the league: 4"), std::string::npos);
}

}  // namespace
