// The usual command line of every program: --help and --version on standard output with exit
// code 0, and none of them starts any work (no session, no log, no demo BBS named "--help"); a
// tool refuses an unknown option on standard error with one line of usage and exit code 2, a
// door runs and names in its log what it did not use.
#include <gtest/gtest.h>

#include <bixo/version.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/read_file.h"
#include "tests/e2e/door_rig.h"
#include "tests/support/temp_dir.h"

namespace e2e {
namespace {

using testenv::ReadFile;

namespace fs = std::filesystem;

struct Ran {
  int code = -1;
  std::string out, err;
};

// Runs program with args in dir, no BBS settings in its environment, standard input empty.
Ran RunProgram(const std::string& dir, const std::string& program,
               const std::vector<std::string>& args) {
  const std::string outPath = dir + "../out", errPath = dir + "../err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const char* v : {"RA", "BIXO_DROPFILE", "BIXO_LOG", "BIXO_COM1", "BIXO_DATA_DIR"})
      unsetenv(v);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(30);  // a program that went on to do its work instead is stopped
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Ran r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

size_t Lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

TEST(CommandLine, EveryProgramAnswersHelpVersionAndUnknownOptions) {
  const char* programs[] = {"raptoets", "oneliners", "bbs_standin", "make_demo_bbs"};
  testenv::TempDir tmp("bixo-cli.");
  const std::string work = tmp.path + "work/";
  fs::create_directories(work);
  for (const char* name : programs) {
    SCOPED_TRACE(name);
    // A copy of its own: a door logs beside its program file.
    const std::string program = tmp.path + "bin/" + name;
    fs::create_directories(tmp.path + "bin");
    fs::copy_file(BuildDir() + "/" + name, program, fs::copy_options::overwrite_existing);
    const std::string usage = std::string("usage: ") + name + " ";

    Ran help = RunProgram(work, program, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    Ran version = RunProgram(work, program, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string(name) + " " BIXO_VERSION "\n");
    EXPECT_EQ(Lines(version.out), 1u) << version.out;
    EXPECT_EQ(version.err, "");

    const bool door = std::string(name) == "raptoets" || std::string(name) == "oneliners";
    Ran bad;
    if (door) {
      // A door refuses nothing: it runs, here into "no BBS" with 0 (a copy elsewhere, as a run
      // may log beside its program).
      const std::string runDir = tmp.path + "run/";
      fs::create_directories(runDir + "work");
      fs::copy_file(program, runDir + name, fs::copy_options::overwrite_existing);
      bad = RunProgram(runDir + "work/", runDir + name, {"--colour"});
      EXPECT_EQ(bad.code, 0);
      EXPECT_EQ(bad.err.find("unknown option"), std::string::npos) << bad.err;
      EXPECT_EQ(bad.out.find("usage:"), std::string::npos) << bad.out;
      EXPECT_EQ(RunProgram(runDir + "work/", runDir + name, {"x", "--help"}).out.find("usage:"),
                std::string::npos);
    } else {
      bad = RunProgram(work, program, {"--colour"});
      EXPECT_EQ(bad.code, 2);
      EXPECT_EQ(bad.out, "");
      EXPECT_EQ(bad.err.rfind(std::string(name) + ": unknown option --colour\n" + usage, 0), 0u)
          << bad.err;
      EXPECT_EQ(Lines(bad.err), 2u) << bad.err;
      // A tool's help wins over what stands beside it.
      EXPECT_EQ(RunProgram(work, program, {"x", "--help"}).code, 0);
    }
  }
  EXPECT_TRUE(fs::is_empty(work)) << "a program did work in its current directory";
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path + "bin"), fs::directory_iterator()),
            std::ptrdiff_t(std::size(programs)))
      << "a program wrote beside itself";
}

// A RemoteAccess door line that passes the node number: the door plays, and one log line
// names what it did not use.
TEST(CommandLine, ADoorRunsWithAnArgumentItCannotUseAndLogsIt) {
  DoorInstall install("ab\r\nab\r\nab\r\n");
  tools::CallerSetup who;
  who.name = "Node Caller";
  RemoteSession s(install, who, "utf8", {}, 0, {"-N1"});
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor([&] { return s.callerScreen.Contains("4. Stoppen"); }, 20000))
      << s.callerScreen.Text(0, 24);
  s.Type("4");
  ASSERT_TRUE(s.WaitExit(20000));
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_NE(s.ExitInfoNow().TimeOfCreation(), kUnwrittenTime) << "EXITINFO.BBS not written back";
  const std::string log = install.Log();
  size_t named = 0;
  for (size_t at = 0; (at = log.find("-N1", at)) != std::string::npos; ++at) ++named;
  EXPECT_EQ(named, 1u) << log;
  EXPECT_NE(log.find("Argument not used: -N1\r\n"), std::string::npos) << log;
}

// The stand-in's port is a number of 0 to 65535 (0: any free one), checked as --nodes is.
TEST(CommandLine, StandinRefusesAPortOutOfRangeOrNoNumber) {
  testenv::TempDir tmp("bixo-cli.");
  const std::string program = fs::absolute(BuildDir() + "/bbs_standin").string();
  fs::create_directories(tmp.path + "work");
  for (const char* port : {"-1", "99999", "65536", "abc", "23x", "", " 23"}) {
    SCOPED_TRACE(std::string("--listen '") + port + "'");
    Ran r = RunProgram(tmp.path + "work/", program, {"--listen", port});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("bbs_standin: --listen: a port of 0 to 65535 (0: any free one)\n", 0), 0u)
        << r.err;
  }
  // A port in range passes on to the next check.
  Ran inRange = RunProgram(tmp.path + "work/", program, {"--listen", "65535", "--nodes", "0"});
  EXPECT_EQ(inRange.err.rfind("bbs_standin: --nodes: 1 to 255\n", 0), 0u) << inRange.err;
  EXPECT_TRUE(fs::is_empty(tmp.path + "work"));
}

TEST(CommandLine, MakeDemoBbsTakesOneDirectory) {
  testenv::TempDir tmp("bixo-cli.");
  const std::string program = fs::absolute(BuildDir() + "/make_demo_bbs").string();
  fs::create_directories(tmp.path + "work");
  EXPECT_EQ(RunProgram(tmp.path + "work/", program, {}).code, 2);
  EXPECT_EQ(RunProgram(tmp.path + "work/", program, {"a", "b"}).code, 2);
  EXPECT_TRUE(fs::is_empty(tmp.path + "work"));
  Ran made = RunProgram(tmp.path + "work/", program, {"--portable", "--", "-bbs"});
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_TRUE(fs::exists(tmp.path + "work/-bbs/CONFIG.RA"));
}

}  // namespace
}  // namespace e2e
