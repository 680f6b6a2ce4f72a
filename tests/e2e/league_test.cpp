// The league between two boards on this machine, as sysops run it: each board has its own BBS
// tree and its own binkd on a loopback port, the two linked by a password. A caller on board A
// scores; once the mailers have called, a caller on board B sees that score with board A's name
// in the league's top 10 while B's own top 10 is as it was. A third mailer without the password
// delivers a forged league file; it lands in B's insecure inbound and is never read.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "door/interbbs/mail_exchange.h"
#include "game/league_file.h"
#include "tests/e2e/door_rig.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAbOrEmpty = "ab\r\nab\r\n\r\nab\r\n";

// binkd where Debian puts it, or on the PATH.
std::string Binkd() {
  for (const char* p : {"/usr/sbin/binkd", "/usr/bin/binkd"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

// A loopback port that is free now.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// binkd run with its console log (level 3) on a pipe; stopped by SIGTERM at the end.
struct Mailer {
  pid_t pid = -1;
  int err = -1;
  std::string said;
  Mailer() = default;
  Mailer(const Mailer&) = delete;
  ~Mailer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int st;
      if (!tools::WaitForExit(pid, 10000, &st)) {
        kill(pid, SIGKILL);
        tools::WaitForExit(pid, 10000, &st);
      }
    }
    if (err >= 0) close(err);
  }
  bool Start(const std::vector<std::string>& args) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    err = p[0];
    if (rc != 0) pid = -1;
    return rc == 0;
  }
  // Reads its console log until it holds text; false after ms or when it ended.
  bool WaitToSay(const std::string& text, int ms) {
    const uint64_t end = NowMs() + uint64_t(ms);
    while (said.find(text) == std::string::npos) {
      const uint64_t now = NowMs();
      if (now >= end) return false;
      pollfd f{err, POLLIN, 0};
      if (poll(&f, 1, int(end - now)) <= 0) continue;
      char buf[4096];
      ssize_t n = read(err, buf, sizeof buf);
      if (n <= 0) return false;
      said.append(buf, size_t(n));
    }
    return true;
  }
  // Waits for a client run to end; its exit code, -1 when it did not end in time.
  int Finish(int ms) {
    int st;
    WaitToSay("\x01never", ms);  // keeps the pipe drained until the process closes it
    if (!tools::WaitForExit(pid, ms, &st)) return -1;
    pid = -1;
    return tools::ExitCodeOf(st);
  }
};

// One board of the league: its door, its mailer's directories and configuration.
struct Board {
  Board(const char* address, const char* name, const char* program = "raptoets")
      : door(kAbOrEmpty, program), address(address), name(name) {
    ftn = door.tmp.path + "ftn/";
    for (const char* d : {"outbound", "inbound", "insecure", "temp"}) fs::create_directories(ftn + d);
    port = FreePort();
  }
  // The league's setting, naming the other board as its member.
  void League(const Board& other) {
    Write(ftn + "league.cfg", "league Snelle Typers\naddress " + address + "\nboard " + name +
                                  "\nmember " + other.address + "\noutbound " + ftn +
                                  "outbound\ninbound " + ftn + "inbound\n");
  }
  // binkd's configuration: one link per (address, port, password).
  void MailerSetting(const std::vector<std::tuple<std::string, int, std::string>>& links) {
    std::string c = "domain fidonet " + ftn + "outbound 2\naddress " + address +
                    "@fidonet\nsysname \"" + name + "\"\nsysop \"Sysop\"\nlocation \"Test\"\n"
                    "nodeinfo 115200,TCP,BINKP\nlisten 127.0.0.1:" + std::to_string(port) +
                    "\ninbound " + ftn + "inbound\ninbound-nonsecure " + ftn +
                    "insecure\ntemp-inbound " + ftn + "temp\nlog " + ftn + "binkd.log\n"
                    "loglevel 6\nconlog 3\npid-file " + ftn + "binkd.pid\n";
    for (auto& [addr, p, pwd] : links)
      c += "node " + addr + "@fidonet 127.0.0.1:" + std::to_string(p) + " " + pwd + "\n";
    Write(ftn + "binkd.cfg", c);
  }
  std::vector<std::pair<std::string, std::string>> Env() const {
    return {{"RAPTOETS_LEAGUE", ftn + "league.cfg"}};
  }
  DoorInstall door;
  std::string address, name, ftn;
  int port = -1;
};

// The mailer of a board answering calls, once it says it listens.
::testing::AssertionResult Answer(Mailer& m, const std::string& binkd, const Board& board) {
  if (!m.Start({binkd, "-s", board.ftn + "binkd.cfg"})) return ::testing::AssertionFailure() << "no binkd";
  if (!m.WaitToSay("listen on", 10000)) return ::testing::AssertionFailure() << m.said;
  return ::testing::AssertionSuccess();
}

// One call of the mailer of config's board to address, to its end with exit code 0.
::testing::AssertionResult CallOnce(const std::string& binkd, const std::string& address,
                                    const std::string& config) {
  Mailer poll;
  if (!poll.Start({binkd, "-p", "-P", address, config})) return ::testing::AssertionFailure() << "no binkd";
  const int code = poll.Finish(30000);
  if (code != 0) return ::testing::AssertionFailure() << "exit code " << code << ": " << poll.said;
  return ::testing::AssertionSuccess();
}

tools::CallerSetup Caller(const char* name) {
  tools::CallerSetup c;
  c.name = name;
  return c;
}

bool MenuShown(const VtermTerminal& t) { return t.RowContains(20, "1. Start spel"); }

// Plays games on the line until one has scored: each word is typed as it comes, and a game
// ends when the empty word is picked. The score shown at the end.
int PlayToAScore(RemoteSession& s) {
  const VtermTerminal& t = s.callerScreen;
  auto word = [&] {
    for (int r = 5; r <= 16; ++r)
      if (t.Row(r).find("AB") != std::string::npos) return true;
    return false;
  };
  // The first row of the game-over banner.
  auto banner = [&] { return t.RowContains(9, "\u2584\u2588\u2588\u2588\u2588\u2588\u2584 \u2584"); };
  auto score = [&] {
    std::string row = t.Row(21);
    size_t at = row.find("Score : ");
    return at == std::string::npos ? -1 : std::atoi(row.c_str() + at + 8);
  };
  for (int game = 0; game < 10; ++game) {
    if (!s.WaitFor([&] { return MenuShown(t); }, 20000)) return -1;
    s.Type("1");
    for (;;) {
      if (!s.WaitFor([&] { return word() || banner(); }, 20000)) return -1;
      if (banner()) break;
      s.Type("ab");
      if (!s.WaitFor([&] { return !word() || banner(); }, 20000)) return -1;
    }
    const int shown = score();
    if (!s.WaitFor([&] { return !banner(); }, 10000)) return -1;
    if (shown > 0) return shown;
  }
  return -1;
}

TEST(League, TwoBoardsWithBinkdShareTheirScores) {
  const std::string binkd = Binkd();
  if (binkd.empty())
    GTEST_SKIP() << "binkd is not installed (tools/install-deps --tests installs it); the league "
                    "between two mailers cannot be shown";
  Board a("2:280/1", "Board A"), b("2:280/2", "Board B");
  a.League(b);
  b.League(a);
  a.MailerSetting({{b.address, b.port, "Geheim17"}});
  b.MailerSetting({{a.address, a.port, "Geheim17"}});

  // Board B's own top 10 before: one caller of its own.
  std::string sco(440, '\0');
  const std::string bea = "Bea Bakker";
  sco[0] = char(bea.size());
  bea.copy(&sco[1], bea.size());
  sco[360] = 40;
  Write(b.door.progDir + "raptoets.sco", sco);

  // A caller on board A scores.
  int scored;
  {
    RemoteSession s(a.door, Caller("Anna Alfa"), "utf8", a.Env());
    ASSERT_TRUE(s.started());
    scored = PlayToAScore(s);
    ASSERT_GT(scored, 0) << s.callerScreen.Text(0, 24);
    s.Type("4");
    ASSERT_TRUE(s.WaitExit(15000));
  }
  ASSERT_EQ(a.door.Scores()[0].name, "Anna Alfa");
  ASSERT_TRUE(fs::exists(a.ftn + "outbound/01180002.flo")) << a.door.Log();

  // Both mailers answer calls; A's mailer calls B and delivers.
  Mailer serverA, serverB;
  ASSERT_TRUE(Answer(serverA, binkd, a));
  ASSERT_TRUE(Answer(serverB, binkd, b));
  ASSERT_TRUE(CallOnce(binkd, b.address, a.ftn + "binkd.cfg"));
  EXPECT_FALSE(fs::exists(a.ftn + "outbound/01180002.flo"));  // sent, and the file with it
  // One file for each game that changed A's table (a game of 0 points takes an empty place too).
  auto arrived = Names(b.ftn + "inbound");
  ASSERT_GE(arrived.size(), 1u) << Read(b.ftn + "binkd.log");
  for (const std::string& name : arrived)
    EXPECT_EQ(name.rfind("raptoets-2-280-1-to-2-280-2-", 0), 0u) << name;

  // A mailer without the password delivers a forged file in A's name: B's insecure inbound.
  Board rogue("2:280/66", "Mallory BBS");
  rogue.MailerSetting({{b.address, b.port, "-"}});
  game::LeagueFile forged;
  forged.league = "Snelle Typers";
  forged.from = {2, 280, 1, 0};
  forged.board = "Board A";
  forged.seq = 99999999999999;
  forged.entries = {{"Mallory", 99999, "2026-12-24"}};
  const std::string forgedName = "raptoets-2-280-1-to-2-280-2-99999999999999.rtl";
  Write(rogue.ftn + "outbound/" + forgedName, game::WriteLeagueFile(forged));
  Write(rogue.ftn + "outbound/01180002.flo", rogue.ftn + "outbound/" + forgedName + "\n");
  ASSERT_TRUE(CallOnce(binkd, b.address, rogue.ftn + "binkd.cfg"));
  ASSERT_EQ(Names(b.ftn + "insecure"), std::vector<std::string>{forgedName})
      << Read(b.ftn + "binkd.log");

  // A caller on board B: the local top 10 as it was, then the league's with A's score.
  {
    RemoteSession s(b.door, Caller("Bob Beta"), "utf8", b.Env());
    ASSERT_TRUE(s.started());
    const VtermTerminal& t = s.callerScreen;
    ASSERT_TRUE(s.WaitFor([&] { return MenuShown(t); }, 20000));
    s.Type("2");
    ASSERT_TRUE(s.WaitForSameScreens([&] {
      return t.RowContains(5, "Naam                  Score") && t.RowContains(19, "C: de top 10");
    }, 5000)) << s.ScreenDiff();
    EXPECT_TRUE(t.RowContains(8, "Bea Bakker" + std::string(15, ' ') + "40")) << t.Row(8);
    EXPECT_FALSE(t.Contains("Anna Alfa"));
    s.Type("c");
    // Player from column 4, board from 31, score from 63.
    auto row = [](std::string player, std::string board, int score) {
      player.resize(27, ' ');
      board.resize(32, ' ');
      return player + board + std::to_string(score);
    };
    const std::string anna = row("Anna Alfa", "Board A", scored);
    const std::string beaRow = row("Bea Bakker", "Board B", 40);
    // The row (from 0) that shows text among the league's ten, -1 when none does.
    auto rowOf = [&](const std::string& text) {
      for (int r = 8; r <= 17; ++r)
        if (t.RowContains(r, text)) return r;
      return -1;
    };
    ASSERT_TRUE(s.WaitForSameScreens([&] {
      return t.RowContains(5, "Top 10 van de competitie Snelle Typers") && rowOf(anna) >= 0 &&
             rowOf(beaRow) >= 0;
    }, 5000)) << t.Text(0, 24);
    // Best first, and on a tie the older score (B's, there before the game) first.
    EXPECT_EQ(rowOf(anna) < rowOf(beaRow), scored > 40) << t.Text(0, 24);
    EXPECT_FALSE(t.Contains("Mallory"));
    // Back at the menu, whose hint names the league's key.
    ASSERT_TRUE(s.WaitFor([&] {
      return !t.Contains("Top 10 van de competitie") && MenuShown(t) &&
             t.RowContains(19, "C: de top 10 van de competitie");
    }, 10000)) << t.Text(0, 24);
    s.Type("4");
    ASSERT_TRUE(s.WaitExit(15000));
  }
  EXPECT_EQ(Read(b.door.progDir + "raptoets.sco"), sco);  // B's own top 10 unchanged
  EXPECT_EQ(Names(b.ftn + "inbound"), std::vector<std::string>{});
  EXPECT_EQ(Names(b.ftn + "insecure"), std::vector<std::string>{forgedName});
  EXPECT_NE(b.door.Log().find("League: took in the top 10 of Board A (2:280/1)"), std::string::npos)
      << b.door.Log();
  EXPECT_EQ(b.door.Log().find("Mallory"), std::string::npos);
}

// The oneliners wall on the same two boards, both doors of a board sharing the setting: a
// line left on A's wall shows on B's, with A's name, once, after the mailers have polled; the
// packet delivered again changes nothing.
TEST(League, AWallLineLeftOnBoardAShowsOnBoardBsWallOnce) {
  const std::string binkd = Binkd();
  if (binkd.empty())
    GTEST_SKIP() << "binkd is not installed (tools/install-deps --tests installs it); the league "
                    "between two mailers cannot be shown";
  Board a("2:280/1", "Board A", "oneliners"), b("2:280/2", "Board B", "oneliners");
  a.League(b);
  b.League(a);
  a.MailerSetting({{b.address, b.port, "Geheim17"}});
  b.MailerSetting({{a.address, a.port, "Geheim17"}});
  auto env = [](const Board& x) {
    return std::vector<std::pair<std::string, std::string>>{{"ONELINERS_LEAGUE", x.ftn + "league.cfg"},
                                                            {"RAPTOETS_LANG", "en"}};
  };
  // One caller through the wall: a line when keys are given, else none.
  auto visit = [&](const Board& x, const char* who, const std::string& keys, std::string* wall) {
    RemoteSession s(x.door, Caller(who), "utf8", env(x));
    ASSERT_TRUE(s.started());
    const VtermTerminal& t = s.callerScreen;
    ASSERT_TRUE(s.WaitForSameScreens([&] { return t.Contains("Leave a line? (Y/N)"); }, 20000))
        << t.Text(0, 24) << s.ScreenDiff();
    if (wall) *wall = t.Text(0, 19);
    s.Type(keys.empty() ? "n" : "y" + keys + "\r");
    ASSERT_TRUE(s.WaitForSameScreens([&] { return t.Contains("Press any key to go back"); }, 20000))
        << t.Text(0, 24);
    s.Type(" ");
    ASSERT_TRUE(s.WaitExit(15000));
  };
  visit(a, "Anna Alfa", "Hello from board A", nullptr);
  ASSERT_TRUE(fs::exists(a.ftn + "outbound/01180002.flo")) << a.door.Log();

  Mailer serverA, serverB;
  ASSERT_TRUE(Answer(serverA, binkd, a));
  ASSERT_TRUE(Answer(serverB, binkd, b));
  ASSERT_TRUE(CallOnce(binkd, b.address, a.ftn + "binkd.cfg"));
  auto arrived = Names(b.ftn + "inbound");
  ASSERT_EQ(arrived.size(), 1u) << Read(b.ftn + "binkd.log");
  EXPECT_EQ(arrived[0].rfind("oneliners-2-280-1-to-2-280-2-", 0), 0u) << arrived[0];
  const std::string packet = Read(b.ftn + "inbound/" + arrived[0]);

  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  std::string wall;
  visit(b, "Bob Beta", "", &wall);
  EXPECT_EQ(count(wall, "Board A: Hello from board A"), 1u) << wall;
  EXPECT_EQ(count(wall, "Anna Alfa"), 1u) << wall;
  EXPECT_EQ(Names(b.ftn + "inbound"), std::vector<std::string>{});

  // The same packet once more (a replay): the next caller still sees the line once.
  Write(b.ftn + "inbound/oneliners-again.owl", packet);
  visit(b, "Cor Crane", "", &wall);
  EXPECT_EQ(count(wall, "Board A: Hello from board A"), 1u) << wall;
  // On B's wall file: the line once, marked with its board after its date.
  const std::string file = Read(b.door.progDir + "oneliners.dat");
  EXPECT_EQ(count(file, "\n"), 1u) << file;
  EXPECT_EQ(count(file, "@Board A\tAnna Alfa\tHello from board A\r\n"), 1u) << file;
  EXPECT_NE(b.door.Log().find("Oneliners: skipped oneliners-again.owl: sequence"), std::string::npos)
      << b.door.Log();
}

// An outbound that runs out of room while a league file is announced: the flow file is left as
// it was, and once there is room again the file is announced on a line of its own; binkd then
// reads the flow file without a fault, sends both files it names and the league file once.
TEST(League, AFlowFileAfterAFullOutboundIsReadByBinkdAndTheFileSentOnce) {
  const std::string binkd = Binkd();
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (tools/install-deps --tests installs it)";
  Board a("2:280/1", "Board A"), b("2:280/2", "Board B");
  a.MailerSetting({{b.address, b.port, "Geheim17"}});
  b.MailerSetting({{a.address, a.port, "Geheim17"}});
  // Mail of the board's own, already announced: enough of it that the league file fits below
  // the limit and its line does not.
  std::string before;
  std::vector<std::string> mail;
  for (int i = 1; i <= 4; ++i) {
    mail.push_back("mail" + std::to_string(i) + ".pkt");
    Write(a.ftn + "outbound/" + mail.back(), "a packet of netmail");
    before += "^" + a.ftn + "outbound/" + mail.back() + "\n";
  }
  Write(a.ftn + "outbound/01180002.flo", before);
  game::LeagueFile f{"Snelle Typers", {2, 280, 1, 0}, "Board A", 20261222120000, {{"Anna Alfa", 70, "2026-12-22"}}};
  const std::string bytes = game::WriteLeagueFile(f);
  const bixo::door::interbbs::FtnAddress to{2, 280, 2, 0};
  {
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto* handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = before.size() + 10;
    ASSERT_GT(small.rlim_cur, bytes.size());
    setrlimit(RLIMIT_FSIZE, &small);
    auto full = bixo::door::interbbs::SendToOutbound(a.ftn + "outbound", 2, to, "raptoets-a.rtl", bytes);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, handler);
    ASSERT_EQ(full.result, bixo::door::interbbs::SendResult::CannotAnnounce) << full.reason;
  }
  EXPECT_EQ(Read(a.ftn + "outbound/01180002.flo"), before);
  std::vector<std::string> left = mail;
  left.insert(left.begin(), "01180002.flo");
  EXPECT_EQ(Names(a.ftn + "outbound"), left);
  ASSERT_EQ(bixo::door::interbbs::SendToOutbound(a.ftn + "outbound", 2, to, "raptoets-a.rtl", bytes).result,
            bixo::door::interbbs::SendResult::Sent);

  Mailer serverB;
  ASSERT_TRUE(Answer(serverB, binkd, b));
  ASSERT_TRUE(CallOnce(binkd, b.address, a.ftn + "binkd.cfg"));
  EXPECT_FALSE(fs::exists(a.ftn + "outbound/01180002.flo")) << Read(a.ftn + "binkd.log");
  std::vector<std::string> sent = mail;
  sent.push_back("raptoets-a.rtl");
  EXPECT_EQ(Names(b.ftn + "inbound"), sent) << Read(a.ftn + "binkd.log");
  EXPECT_EQ(Read(b.ftn + "inbound/raptoets-a.rtl"), bytes);
  EXPECT_EQ(Names(a.ftn + "outbound"), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
