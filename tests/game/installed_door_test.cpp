// The door as a sysop gets it: installed with cmake --install and started through a symlink
// from a node directory with a DOOR32.SYS, in a real terminal (tmux at 80 x 25); and the
// sysop's terminal after each kind of end, with the door's last screen above a working prompt.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/read_file.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/tree_paths.h"

namespace gametest {
namespace {

using testenv::ReadFile;

namespace fs = std::filesystem;

// A local DOOR32.SYS (comm type 0) for a caller of that name; or comm type 2 on handle 0.
std::string LocalDoor32(const std::string& name, bool remote = false) {
  return std::string(remote ? "2\r\n0\r\n" : "0\r\n0\r\n") + "38400\r\nTest BBS\r\n1\r\n" + name +
         "\r\n" + name + "\r\n10\r\n30\r\n1\r\n1\r\n";
}

// Plays the word "ab" (the word list holds nothing else), lets the empty word after it end the
// game and quits with "4".
void PlayOneWordAndQuit(tmuxtest::Session& s, const std::string& wordFile) {
  ASSERT_TRUE(tmuxtest::WaitForText(s, "4. Stoppen")) << tmuxtest::Capture(s);
  tmuxtest::SendKeys(s, "1");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "AB", 15000)) << tmuxtest::Capture(s);
  std::ofstream(wordFile, std::ios::binary | std::ios::trunc) << "\r\n\r\n";
  tmuxtest::SendKeys(s, "ab");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Score : 12")) << tmuxtest::Capture(s);
  // The game-over banner comes and goes; then the menu takes keys again.
  const std::string banner = "\xE2\x96\x84\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88\xE2\x96\x84";
  ASSERT_TRUE(tmuxtest::WaitForText(s, banner, 20000)) << tmuxtest::Capture(s);
  for (int i = 0; i < 1000 && tmuxtest::Capture(s).find(banner) != std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  tmuxtest::SendKeys(s, "4");
}

// The shell still answers, with echo and line editing back.
void ExpectWorkingShell(tmuxtest::Session& s) {
  tmuxtest::SendKeys(s, "echo SHELL-$((6*7))");
  tmuxtest::SendKey(s, "Enter");
  EXPECT_TRUE(tmuxtest::WaitForText(s, "echo SHELL-$((6*7))\nSHELL-42\nPROMPT$"))
      << tmuxtest::Capture(s);
}

TEST(InstalledDoor, PlaysThroughASymlinkAndKeepsItsScoreInTheInstallation) {
  const std::string build = testenv::BuildDir();
  if (!fs::exists(build + "/raptoets")) GTEST_SKIP() << "no build";
  testenv::TempDir tmp("bixo-install-");
  const std::string prefix = tmp.path + "prefix";
  std::string cmd = "cmake --install '" + build + "' --prefix '" + prefix + "' >" +
                    tmp.path + "install.log 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(tmp.path + "install.log");
  for (const char* f : {"bin/raptoets", "share/raptoets/raptoets.dat",
                        "share/raptoets/raptoets-en.dat", "share/man/man6/raptoets.6",
                        "share/doc/raptoets/README.md", "share/doc/raptoets/raptoets-en.copyright"})
    EXPECT_TRUE(fs::exists(prefix + "/" + f)) << f;
  EXPECT_TRUE(fs::is_directory(prefix + "/var/games/raptoets"));
  if (fs::exists(std::string(build) + "/oneliners")) {
    EXPECT_TRUE(fs::exists(prefix + "/bin/oneliners"));
  }

  // The man page renders in man-page form.
  std::string man = "MANWIDTH=80 man -l '" + prefix + "/share/man/man6/raptoets.6' >" + tmp.path +
                    "man.txt 2>&1";
  if (std::system("command -v man >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(man.c_str()), 0);
    std::string page = ReadFile(tmp.path + "man.txt");
    for (const char* part : {"RAPTOETS(6)", "SYNOPSIS", "ENVIRONMENT", "FILES", "EXIT STATUS",
                             "EXAMPLES", "BIXO_DATA_DIR", "DOOR32.SYS", "RAPTOETS_LANG",
                             "raptoets-en.dat"})
      EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
  }

  // A word list of the test's own in the installation; the program through a symlink.
  const std::string words = prefix + "/share/raptoets/raptoets.dat";
  std::ofstream(words, std::ios::binary | std::ios::trunc) << "ab\r\nab\r\nab\r\n";
  fs::create_directories(tmp.path + "links");
  fs::create_symlink(prefix + "/bin/raptoets", tmp.path + "links/raptoets");
  const std::string node = tmp.path + "node1/";
  fs::create_directories(node);
  std::ofstream(node + "door32.sys", std::ios::binary) << LocalDoor32("Installed Sysop");

  // bin/ read-only, as the BBS's door user finds it: the session logs in the data directory.
  fs::permissions(prefix + "/bin", fs::perms::owner_write | fs::perms::group_write |
                                       fs::perms::others_write, fs::perm_options::remove);
  // Writable again however the test ends, so the temporary tree can be removed.
  struct WritableAgain {
    std::string dir;
    ~WritableAgain() {
      std::error_code ec;
      fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add, ec);
    }
  } writableAgain{prefix + "/bin"};

  tmuxtest::Session s;
  ASSERT_TRUE(tmuxtest::Start(s, "PS1='PROMPT$ ' exec /bin/sh"));
  ASSERT_TRUE(tmuxtest::WaitForText(s, "PROMPT$"));
  tmuxtest::SendKeys(s, "cd '" + node + "' && env -u RA -u BIXOOPT -u BIXO_DATA_DIR -u BIXO_LOG " +
                            tmp.path + "links/raptoets; echo END-$?");
  tmuxtest::SendKey(s, "Enter");
  PlayOneWordAndQuit(s, words);
  ASSERT_TRUE(tmuxtest::WaitForText(s, "END-0\nPROMPT$")) << tmuxtest::Capture(s);
  std::string sco = ReadFile(prefix + "/var/games/raptoets/raptoets.sco");
  ASSERT_EQ(sco.size(), 440u);
  EXPECT_EQ(sco.substr(1, size_t(uint8_t(sco[0]))), "Installed Sysop");
  EXPECT_EQ(uint8_t(sco[360]), 12);
  EXPECT_FALSE(fs::exists(prefix + "/bin/raptoets.sco"));
  EXPECT_EQ(ReadFile(node + "door32.sys"), LocalDoor32("Installed Sysop")) << "written back";
  std::string log = ReadFile(prefix + "/var/games/raptoets/bixo.log");
  EXPECT_NE(log.find("DOOR32.SYS " + node + "door32.sys: node 1, local, no line"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(prefix + "/bin/bixo.log"));

  // The second door keeps its wall in the same writable directory.
  if (!fs::exists(prefix + "/bin/oneliners")) return;
  fs::create_symlink(prefix + "/bin/oneliners", tmp.path + "links/oneliners");
  tmuxtest::SendKeys(s, "env -u RA -u BIXOOPT -u BIXO_DATA_DIR " + tmp.path +
                            "links/oneliners; echo WALL-$?");
  tmuxtest::SendKey(s, "Enter");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Een regel achterlaten? (J/N)")) << tmuxtest::Capture(s);
  tmuxtest::SendKeys(s, "j");
  tmuxtest::SendKeys(s, "Installed wall");
  tmuxtest::SendKey(s, "Enter");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "Druk op een toets")) << tmuxtest::Capture(s);
  tmuxtest::SendKeys(s, "x");
  ASSERT_TRUE(tmuxtest::WaitForText(s, "WALL-0\nPROMPT$")) << tmuxtest::Capture(s);
  EXPECT_NE(ReadFile(prefix + "/var/games/raptoets/oneliners.dat").find("\tInstalled wall\r\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(prefix + "/bin/oneliners.dat"));
}

// Each way the door can end leaves its last screen (and message) on the terminal, the shell's
// prompt below it, and the shell working.
TEST(EndOnTheSysopsTerminal, LastScreenAndMessageAboveAWorkingPrompt) {
  std::string program = testenv::BuildDir() + "/raptoets";
  if (!fs::exists(program)) GTEST_SKIP() << "no program at " << program;
  enum class How { NoBbsFiles, Quit, HangUp, Term, Crash };
  struct Case {
    const char* name;
    How how;
    int code;
    std::vector<std::string> shown;  // above END-code, in this order
  };
  const Case cases[] = {
      {"no BBS files", How::NoBbsFiles, 0, {" \xE2\x96\xA0 No BBS system detected, halting !"}},
      {"4", How::Quit, 0, {}},
      {"hang-up", How::HangUp, 0, {"RapToets 2000 V1.00", "4. Stoppen"}},
      {"SIGTERM", How::Term, 0, {"RapToets 2000 V1.00", "4. Stoppen"}},
      {"crash", How::Crash, 216, {"RapToets 2000 V1.00", "4. Stoppen", "Runtime error 216 at "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir tmp("bixo-end-");
    fs::create_directories(tmp.path + "prog");
    fs::copy_file(program, tmp.path + "prog/raptoets");
    std::ofstream(tmp.path + "prog/raptoets.dat", std::ios::binary) << "ab\r\nab\r\n";
    const std::string node = tmp.path + "node/";
    fs::create_directories(node);
    std::string env = "env -u RA -u BIXOOPT -u BIXO_DROPFILE -u BIXO_COM1 ";
    int listener = -1;
    if (c.how == How::HangUp) {
      int port = 0;
      listener = testenv::ListenLoopback(&port);
      ASSERT_GE(listener, 0);
      env += "BIXO_COM1=connect:127.0.0.1:" + std::to_string(port) + " ";
    }
    if (c.how != How::NoBbsFiles)
      std::ofstream(node + "DOOR32.SYS", std::ios::binary)
          << LocalDoor32("End Caller", c.how == How::HangUp);

    // Taller than the door's screen, so its whole last screen, the command line and the prompt
    // fit on the pane together.
    tmuxtest::Session s;
    ASSERT_TRUE(tmuxtest::Start(s, "PS1='PROMPT$ ' exec /bin/sh", 80, 40));
    ASSERT_TRUE(tmuxtest::WaitForText(s, "PROMPT$"));
    const std::string pidFile = tmp.path + "pid";
    tmuxtest::SendKeys(s, "cd '" + node + "' && sh -c 'echo $$ >" + pidFile + "; exec " + env +
                              tmp.path + "prog/raptoets'; echo END-$?");
    tmuxtest::SendKey(s, "Enter");
    int caller = -1;
    if (c.how == How::HangUp) {
      pollfd p{listener, POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 10000), 1) << tmuxtest::Capture(s);
      caller = accept(listener, nullptr, nullptr);
    }
    if (c.how != How::NoBbsFiles) {
      ASSERT_TRUE(tmuxtest::WaitForText(s, "4. Stoppen")) << tmuxtest::Capture(s);
      const int pid = std::atoi(ReadFile(pidFile).c_str());
      ASSERT_GT(pid, 0);
      switch (c.how) {
        case How::Quit: tmuxtest::SendKeys(s, "4"); break;
        case How::HangUp: close(caller); break;
        case How::Term: kill(pid, SIGTERM); break;
        // An illegal instruction: the sanitizer builds leave that signal to the door's own
        // crash handler, as a plain build does every crash signal.
        case How::Crash: kill(pid, SIGILL); break;
        case How::NoBbsFiles: break;
      }
    }
    const std::string end = "END-" + std::to_string(c.code);
    ASSERT_TRUE(tmuxtest::WaitForText(s, end + "\nPROMPT$")) << tmuxtest::Capture(s);
    EXPECT_EQ(tmuxtest::Query(s, "#{alternate_on}"), "0");
    std::string text = tmuxtest::Capture(s);
    size_t at = 0;
    for (const auto& line : c.shown) {
      size_t found = text.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << "\n" << text;
      if (found != std::string::npos) at = found + line.size();
    }
    EXPECT_LT(at, text.find(end)) << text;
    ExpectWorkingShell(s);
    if (listener >= 0) close(listener);
  }
}

}  // namespace
}  // namespace gametest
