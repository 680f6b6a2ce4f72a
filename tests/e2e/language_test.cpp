// The language of a whole session, the real door started by the stand-in as a RemoteAccess
// door, from a DOOR32.SYS and from a DOOR.SYS: RAPTOETS_LANG=en gives the English menu and an
// English word in each; without it every session is Dutch, although the stand-in's callers
// read English at the BBS; with RAPTOETS_LANG=caller that English caller plays English where
// the BBS tells the caller's language (RemoteAccess), Dutch where it does not.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <bixo/platform/cp437.h>
#include "tests/e2e/door_rig.h"
#include "tools/lib/standin_process.h"

namespace e2e {
namespace {

// The Dutch list plays "ab", the English one "cd": the score tells which list was played.
constexpr const char* kDutchWords = "WOORDEN\r\nab\r\nab\r\nab\r\nEINDE\r\n";
constexpr const char* kEnglishWords = "WORDS\r\ncd\r\ncd\r\ncd\r\nEND\r\n";

// The first half blocks of the game-over banner's first row.
const std::string kBanner = bixo::platform::Cp437ToUtf8(0xDC) + bixo::platform::Cp437ToUtf8(0xDB);

// The caller's end of a raw line: what arrives goes into a terminal.
struct LineCaller {
  int fd = -1;
  bool closed = false;
  VtermTerminal screen;
  void Send(std::string_view s) { send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
  bool WaitFor(const std::function<bool()>& cond, int ms) {
    const uint64_t until = NowMs() + uint64_t(ms);
    while (!cond()) {
      if (NowMs() >= until || closed) return cond();
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[8192];
      ssize_t got = recv(fd, buf, sizeof buf, 0);
      if (got <= 0) {
        closed = true;
        continue;
      }
      screen.Feed(std::string_view(buf, size_t(got)));
    }
    return true;
  }
};

// A letter of the word in the playfield (rows 6-17).
bool LetterShown(const VtermTerminal& t, char letter) {
  for (int r = 5; r <= 16; ++r)
    for (int c = 1; c <= 78; ++c)
      if (t.At(c, r).ch == uint32_t(letter)) return true;
  return false;
}

struct LanguageCase {
  const char* name;
  const char* style;    // the stand-in's --dropfile
  const char* setting;  // RAPTOETS_LANG, nullptr: not set
  bool english;
};

class SessionLanguage : public ::testing::TestWithParam<LanguageCase> {};

// One word played from the menu of the expected language, then a hang-up: the word of that
// language's list scores 12 in the one top 10.
TEST_P(SessionLanguage, MenuAndWordOfTheChosenLanguage) {
  const LanguageCase& c = GetParam();
  DoorInstall install(kDutchWords);
  std::ofstream(install.progDir + "raptoets-en.dat", std::ios::binary) << kEnglishWords;
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  const std::string standin = BuildDir() + "/bbs_standin";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(sv[1], 3);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (c.setting) setenv("RAPTOETS_LANG", c.setting, 1);
    else unsetenv("RAPTOETS_LANG");
    execl(standin.c_str(), standin.c_str(), "--socket", "3", "--quiet", "--line", "fd", "--name",
          "Language Caller", "--charset", "utf8", "--dropfile", c.style, "--root",
          install.root.c_str(), "--door", install.program.c_str(), nullptr);
    _exit(127);
  }
  close(sv[1]);
  LineCaller caller;
  caller.fd = sv[0];
  const char* lastItem = c.english ? "4. Quit" : "4. Stoppen";
  const char* firstItem = c.english ? "1. Start game" : "1. Start spel";
  const char* list = c.english ? "raptoets-en.dat" : "raptoets.dat";
  const char* word = c.english ? "cd" : "ab";
  auto menu = [&] {
    return caller.screen.RowContains(20, firstItem) && caller.screen.RowContains(20, lastItem);
  };
  ASSERT_TRUE(caller.WaitFor(menu, 20000)) << caller.screen.Text(0, 24);
  caller.Send("1");
  ASSERT_TRUE(caller.WaitFor([&] { return LetterShown(caller.screen, char(word[0] - 32)); }, 15000))
      << caller.screen.Text(0, 24);
  // The next word is empty: the game ends after this one.
  std::ofstream(install.progDir + list, std::ios::binary | std::ios::trunc) << "\r\n\r\n";
  caller.Send(word);
  ASSERT_TRUE(caller.WaitFor([&] { return caller.screen.RowContains(21, "Score : 12"); }, 10000))
      << caller.screen.Text(0, 24);
  ASSERT_TRUE(caller.WaitFor([&] { return caller.screen.RowContains(9, kBanner); }, 15000));
  ASSERT_TRUE(
      caller.WaitFor([&] { return !caller.screen.RowContains(9, kBanner) && menu(); }, 15000));
  // The score is in the table by now; the caller hangs up rather than sit through the farewell.
  close(sv[0]);
  int st = 0;
  EXPECT_TRUE(tools::WaitForExit(pid, 15000, &st)) << "the stand-in did not end";
  auto scores = install.Scores();
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores[0].name, "Language Caller");
  EXPECT_EQ(scores[0].score, 12);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SessionLanguage,
    ::testing::Values(LanguageCase{"RemoteAccessEn", "ra", "en", true},
                      LanguageCase{"Door32SysEn", "door32", "en", true},
                      LanguageCase{"DoorSysEn", "doorsys", "en", true},
                      LanguageCase{"RemoteAccessNotSet", "ra", nullptr, false},
                      LanguageCase{"Door32SysNotSet", "door32", nullptr, false},
                      LanguageCase{"RemoteAccessCaller", "ra", "caller", true},
                      LanguageCase{"Door32SysCaller", "door32", "caller", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
