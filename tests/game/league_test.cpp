// The inter-BBS league: FTN addresses and outbound places, the league file's form, the
// setting's faults, what the board sends into a real outbound directory (flow files, busy
// flags), what it takes in from a real inbound and what it refuses there, and the league's top
// 10 on screen.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <csignal>

#include <ctime>
#include <filesystem>
#include <fstream>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/door/session/door_log.h>
#include "door/link/fossil.h"
#include "game/game_play.h"
#include "game/game_texts.h"
#include "game/league.h"
#include "game/league_file.h"
#include "game/league_inbound.h"
#include "door/interbbs/packet_key.h"
#include "game/league_screen.h"
#include "game/league_setting.h"
#include "game/league_state.h"
#include "game/score_table.h"
#include "tests/game/game_fixture.h"
#include "door/session/door_log_internal.h"
#include "door/console/output_channel_internal.h"
#include "platform/wait.h"
#include "door/core/library_state_internal.h"
#include "tests/support/test_env.h"
#include <bixo/platform/exit.h>

namespace gametest {
namespace {

namespace fs = std::filesystem;
using game::FtnAddress;
using game::LeagueEntry;
using game::LeagueFile;
using game::LeagueParse;

FtnAddress Addr(const char* s) { return *game::ParseFtnAddress(s); }

// ---- addresses and the outbound's places ----------------------------------------------------

TEST(FtnAddress, ParsesTheUsualFormsAndNothingElse) {
  struct Case {
    const char* text;
    bool ok;
    FtnAddress want;
  } cases[] = {
      {"2:280/464", true, {2, 280, 464, 0}},
      {"2:280/464.1", true, {2, 280, 464, 1}},
      {"1:1/0@fidonet", true, {1, 1, 0, 0}},
      {"65535:65535/65535.65535", true, {65535, 65535, 65535, 65535}},
      {"0:280/464", false, {}},
      {"2:280/65536", false, {}},
      {"2:280/-1", false, {}},
      {"2:280", false, {}},
      {"2:280/464 ", false, {}},
      {" 2:280/464", false, {}},
      {"2:280/464.", false, {}},
      {"2:280/464@", false, {}},
      {"2:280/464@a/b", false, {}},
      {"2:280/000464", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    auto got = game::ParseFtnAddress(c.text);
    EXPECT_EQ(got.has_value(), c.ok) << c.text;
    if (got && c.ok) {
      EXPECT_EQ(*got, c.want) << c.text;
    }
  }
  EXPECT_EQ(game::FormatFtnAddress({2, 280, 464, 0}), "2:280/464");
  EXPECT_EQ(game::FormatFtnAddress({2, 280, 464, 7}), "2:280/464.7");
}

TEST(FtnAddress, FlowFilesLieWhereABinkleyStyleMailerLooks) {
  struct Case {
    FtnAddress to;
    const char* dir;
    const char* stem;
  } cases[] = {
      {{1, 280, 464, 0}, "/ftn/outbound/", "011801d0"},   // the board's own zone
      {{2, 280, 464, 0}, "/ftn/outbound.002/", "011801d0"},
      {{4095, 1, 2, 0}, "/ftn/outbound.fff/", "00010002"},
      {{1, 280, 464, 3}, "/ftn/outbound/011801d0.pnt/", "00000003"},
      {{2, 280, 464, 3}, "/ftn/outbound.002/011801d0.pnt/", "00000003"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::OutboundDirFor("/ftn/outbound/", 1, c.to), c.dir);
    EXPECT_EQ(game::FlowStem(c.to), c.stem);
  }
}

// ---- the league file -------------------------------------------------------------------------

LeagueFile SampleFile() {
  LeagueFile f;
  f.league = "Snelle Typers";
  f.from = {2, 280, 2, 0};
  f.board = "De Kelder";
  f.seq = 20261222110000;
  f.entries = {{"Piet Puk", 120, "2026-12-20"}, {"Jan Jansen", 99, "2026-12-01"}};
  return f;
}

// The file with its checksum made again over body (for a fault past the checksum).
std::string Resealed(const std::string& body) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", unsigned(game::Crc32(body)));
  return body + "crc " + crc + "\n";
}

// Everything but the checksum line.
std::string Body(const LeagueFile& f) {
  std::string s = game::WriteLeagueFile(f);
  return s.substr(0, s.size() - 13);
}

TEST(LeagueFile, IsWrittenLineByLineAndReadBack) {
  LeagueFile f = SampleFile();
  const std::string bytes = game::WriteLeagueFile(f);
  EXPECT_EQ(bytes,
            "RapToets league 1\nleague Snelle Typers\nfrom 2:280/2\nboard De Kelder\n"
            "seq 20261222110000\nscore 120 2026-12-20 Piet Puk\nscore 99 2026-12-01 Jan Jansen\n"
            "crc " + Resealed(Body(f)).substr(Body(f).size() + 4));
  LeagueFile back;
  ASSERT_EQ(game::ParseLeagueFile(bytes, back), LeagueParse::Ok);
  EXPECT_EQ(back, f);
  f.entries.clear();
  ASSERT_EQ(game::ParseLeagueFile(game::WriteLeagueFile(f), back), LeagueParse::Ok);
  EXPECT_EQ(back, f);
  EXPECT_EQ(game::Crc32("123456789"), 0xCBF43926u);  // the check value of CRC-32
}

TEST(LeagueFile, AFileWithAnyFaultIsRefusedWhole) {
  const LeagueFile f = SampleFile();
  const std::string good = game::WriteLeagueFile(f);
  const std::string body = Body(f);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string b = body;
    b.replace(b.find(from), from.size(), to);
    return Resealed(b);
  };
  std::string eleven = body;
  for (int i = 0; i < 9; ++i) eleven += "score 1 2026-01-01 X\n";
  struct Case {
    const char* what;
    std::string bytes;
    LeagueParse want;
  } cases[] = {
      {"empty", "", LeagueParse::NotALeagueFile},
      {"another kind of file", "PK\x03\x04" + good, LeagueParse::NotALeagueFile},
      {"version 2", replaced("league 1\n", "league 2\n"), LeagueParse::OtherVersion},
      {"no version", replaced("league 1\n", "league \n"), LeagueParse::Damaged},
      {"cut short", good.substr(0, good.size() - 20), LeagueParse::Damaged},
      {"no line end at the end", good.substr(0, good.size() - 1), LeagueParse::Damaged},
      {"one byte changed", [&] { std::string s = good; s[s.find("120")] = '9'; return s; }(),
       LeagueParse::BadChecksum},
      {"lower-case checksum", [&] {
         std::string s = good;
         for (size_t i = s.size() - 9; i < s.size() - 1; ++i) s[i] = char(tolower(s[i]));
         return s == good ? s + "x" : s;
       }(), LeagueParse::Damaged},
      {"CR LF line ends", [&] {
         std::string s;
         for (char c : good) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }(), LeagueParse::Damaged},
      {"something after the checksum", good + "x\n", LeagueParse::Damaged},
      {"too large", good + std::string(game::kLeagueFileMax, 'x'), LeagueParse::TooLarge},
      {"eleven scores", Resealed(eleven), LeagueParse::Damaged},
      {"sequence 0", replaced("seq 20261222110000", "seq 0"), LeagueParse::Damaged},
      {"sequence with a sign", replaced("seq 20261222110000", "seq +5"), LeagueParse::Damaged},
      {"sequence of 19 digits", replaced("seq 20261222110000", "seq 1234567890123456789"),
       LeagueParse::Damaged},
      {"negative score", replaced("score 120", "score -120"), LeagueParse::Damaged},
      {"score beyond 32 bits", replaced("score 120", "score 2147483648"), LeagueParse::Damaged},
      {"month 13", replaced("2026-12-20", "2026-13-20"), LeagueParse::Damaged},
      {"no name", replaced(" Piet Puk", " "), LeagueParse::Damaged},
      {"a name of 36", replaced("Piet Puk", std::string(36, 'P')), LeagueParse::Damaged},
      {"a board of 41", replaced("De Kelder", std::string(41, 'K')), LeagueParse::Damaged},
      {"a bad address", replaced("from 2:280/2", "from 2:280"), LeagueParse::Damaged},
      {"lines out of order", replaced("board De Kelder\nseq 20261222110000",
                                      "seq 20261222110000\nboard De Kelder"),
       LeagueParse::Damaged},
      {"an unknown line", Resealed(body + "exec /bin/sh\n"), LeagueParse::Damaged},
  };
  for (const Case& c : cases) {
    LeagueFile out;
    out.league = "untouched";
    EXPECT_EQ(game::ParseLeagueFile(c.bytes, out), c.want) << c.what;
    EXPECT_EQ(out.league, "untouched") << c.what;
  }
  // Code-page-437 letters in names are names; a 35-character name is the score table's own.
  LeagueFile ok;
  EXPECT_EQ(game::ParseLeagueFile(replaced("Piet Puk", "P\x84t " + std::string(31, 'x')), ok),
            LeagueParse::Ok);
}

// ---- the setting ------------------------------------------------------------------------------

constexpr const char* kGoodSetting =
    "# the league of two boards\n"
    "league Snelle Typers\n"
    "address 2:280/1\n"
    "board De Zolder\n"
    "member 2:280/2\n"
    "outbound /ftn/outbound\n"
    "inbound /ftn/inbound\n";

TEST(LeagueSetting, AGoodSettingIsReadWithItsComments) {
  game::LeagueSetting s;
  std::string why;
  ASSERT_TRUE(game::ParseLeagueSetting(std::string(kGoodSetting) + "; more\r\n\r\n", s, why)) << why;
  EXPECT_EQ(s.league, "Snelle Typers");
  EXPECT_EQ(s.address, Addr("2:280/1"));
  EXPECT_EQ(s.board, "De Zolder");
  ASSERT_EQ(s.members.size(), 1u);
  EXPECT_EQ(s.outbound, "/ftn/outbound");
  EXPECT_EQ(game::LeagueDestinations(s), std::vector<FtnAddress>{Addr("2:280/2")});
  ASSERT_TRUE(game::ParseLeagueSetting(std::string(kGoodSetting) + "hub 2:280/9\n", s, why));
  EXPECT_EQ(game::LeagueDestinations(s), std::vector<FtnAddress>{Addr("2:280/9")});
  EXPECT_TRUE(game::KnownLeagueSender(s, Addr("2:280/2")));
  EXPECT_TRUE(game::KnownLeagueSender(s, Addr("2:280/9")));
  EXPECT_FALSE(game::KnownLeagueSender(s, Addr("2:280/3")));
  EXPECT_FALSE(game::LeagueHub(s));
  // The hub names itself: it sends to its members and takes in only theirs.
  ASSERT_TRUE(game::ParseLeagueSetting("hub 2:280/1\n" + std::string(kGoodSetting), s, why)) << why;
  EXPECT_TRUE(game::LeagueHub(s));
  EXPECT_EQ(game::LeagueDestinations(s), std::vector<FtnAddress>{Addr("2:280/2")});
  EXPECT_FALSE(game::KnownLeagueSender(s, Addr("2:280/1")));
}

TEST(LeagueSetting, EveryFaultIsNamed) {
  auto without = [](const std::string& line) {
    std::string s = kGoodSetting;
    s.erase(s.find(line), line.size() + 1);
    return s;
  };
  std::string good = kGoodSetting;
  struct Case {
    std::string text, why;
  } cases[] = {
      {good + "color red\n", "line 8: unknown key \"color\""},
      {good + "league Other\n", "line 8: league given twice"},
      {good + "member 2:280/2\n", "line 8: 2:280/2 given twice"},
      {good + "member 2:280\n", "line 8: member needs an address zone:net/node, not \"2:280\""},
      {good + "hub 2:1/1\nhub 2:1/2\n", "line 9: hub given twice"},
      {good + "member 2:280/1\n", "this board's own address is named as another board"},
      {good + "inbound /ftn/x\n", "line 8: inbound given twice"},
      {without("league Snelle Typers"), "no league"},
      {without("address 2:280/1"), "no address"},
      {without("board De Zolder"), "no board"},
      {without("member 2:280/2"), "no member and no hub"},
      {without("member 2:280/2") + "hub 2:280/1\n", "the hub has no member"},
      {good + "hub 2:280/1\nmember 2:280/1\n", "line 9: 2:280/1 given twice"},
      {without("outbound /ftn/outbound"), "no outbound"},
      {without("inbound /ftn/inbound"), "no inbound"},
      {[&] { std::string s = without("board De Zolder"); return s + "board De \x1B[2JZolder\n"; }(),
       "line 7: board needs a name of 1 to 40 printable characters"},
      {without("board De Zolder") + "board " + std::string(41, 'Z') + "\n",
       "line 7: board needs a name of 1 to 40 printable characters"},
      {without("inbound /ftn/inbound") + "inbound ftn/inbound\n", "line 7: inbound needs a full path"},
      {without("inbound /ftn/inbound") + "inbound /ftn/outbound/\n", "the inbound is the outbound"},
      // Keys: never shown, all or nothing, only where they are used.
      {good + "member 2:280/3 Geheim\n",
       "line 8: member 2:280/3 needs a key of 16 to 128 printable characters without blanks"},
      {good + "member 2:280/3 Geheim-sleutel-\x01-17\n",
       "line 8: member 2:280/3 needs a key of 16 to 128 printable characters without blanks"},
      {good + "member 2:280 Geheim-sleutel-17\n",
       "line 8: member needs an address zone:net/node, not \"2:280\""},
      {good + "member 2:280/3 Geheim-sleutel-17\n",
       "member 2:280/2 has no key; with keys, every board that files come from needs one"},
      {without("member 2:280/2") + "member 2:280/2 Geheim-sleutel-17\nhub 2:280/9\n",
       "hub 2:280/9 has no key; with keys, every board that files come from needs one"},
      {without("member 2:280/2") + "member 2:280/2 Geheim-sleutel-17\nhub 2:280/9 Geheim-sleutel-18\n",
       "member 2:280/2 has a key, but behind a hub only the hub's key is used"},
      {without("member 2:280/2") + "member 2:280/2 Geheim-sleutel-17\nhub 2:280/1 Geheim-sleutel-18\n",
       "the hub's own line takes no key; each member's line has the key it shares"},
      {without("address 2:280/1") + "address 2:280/1 Geheim-sleutel-17\n",
       "line 7: address takes no key"},
  };
  for (const Case& c : cases) {
    game::LeagueSetting s;
    std::string why;
    EXPECT_FALSE(game::ParseLeagueSetting(c.text, s, why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_EQ(why.find("Geheim"), std::string::npos) << "a key shown: " << why;
  }
  // Keys given right: each kept with its board, the address line as before.
  game::LeagueSetting s;
  std::string why;
  ASSERT_TRUE(game::ParseLeagueSetting(without("member 2:280/2") +
                                           "member 2:280/2\nhub 2:280/9\t Sleutel-van-de-hub \n",
                                       s, why))
      << why;
  EXPECT_EQ(s.keys, (std::vector<game::LeagueKey>{{Addr("2:280/9"), "Sleutel-van-de-hub"}}));
  EXPECT_EQ(game::LeagueCarrier(s, Addr("2:280/2")), Addr("2:280/9"));
}

// ---- a board of the league in real directories ------------------------------------------------

class League : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteWords({"AB"});
    for (const char* d : {"outbound", "inbound", "inbound-insecure"}) fs::create_directory(PathOf(d));
    bixo::door::session::SetOwnLogFile(PathOf("door.log"));
    Setting("member 2:280/2\nmember 3:633/5\nmember 2:280/7.1\n");
  }
  void TearDown() override {
    unsetenv("RAPTOETS_LEAGUE");
    game::ResetLeague();
    bixo::door::session::SetOwnLogFile("");
    GameTest::TearDown();
  }

  // Writes the setting with these member (or hub) lines and names it in RAPTOETS_LEAGUE.
  void Setting(const std::string& links) {
    WriteFile("league.cfg", "league Snelle Typers\naddress 2:280/1\nboard De Zolder\n" + links +
                                "outbound " + PathOf("outbound") + "\ninbound " + PathOf("inbound") +
                                "\n");
    setenv("RAPTOETS_LEAGUE", PathOf("league.cfg").c_str(), 1);
  }

  // A league file from board B (2:280/2) unless the test changes it.
  static LeagueFile FromB(uint64_t seq, std::vector<LeagueEntry> entries = {{"Piet Puk", 120, "2026-12-20"}}) {
    LeagueFile f = SampleFile();
    f.seq = seq;
    f.entries = std::move(entries);
    return f;
  }
  void Arrive(const std::string& name, const std::string& bytes, const char* box = "inbound") {
    WriteFile(std::string(box) + "/" + name, bytes);
  }
  std::string Log() const { return ReadFile("door.log"); }
  game::LeagueKept Kept() const {
    return game::ParseLeagueKept(ReadFile("raptoets-league.dat"), "Snelle Typers");
  }
  // Every file under the tree, relative, sorted.
  std::vector<std::string> Tree(const std::string& sub) const {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(PathOf(sub)))
      out.push_back(fs::relative(e.path(), PathOf(sub)).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The lines of a flow file.
  std::vector<std::string> Flow(const std::string& name) const {
    std::vector<std::string> out;
    std::string s = ReadFile("outbound" + name);
    for (size_t p = 0, e; (e = s.find('\n', p)) != std::string::npos; p = e + 1)
      out.push_back(s.substr(p, e - p));
    return out;
  }
  // A game's end with this score for the caller, and the door's next wait, where the league
  // sends what the game's end made.
  void Game(const char* name, int32_t score) {
    bixo::door::core::WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserName, name);
    game::gameState.Score = score;
    game::GameOver();
    bixo::platform::WaitTimeoutMs();
  }
};

TEST_F(League, WithoutTheSettingNothingOfTheLeagueIsMadeOrRead) {
  unsetenv("RAPTOETS_LEAGUE");
  Arrive("raptoets-2-280-2-to-2-280-1-1.rtl", game::WriteLeagueFile(FromB(1)));
  game::StartLeague();
  EXPECT_FALSE(game::LeagueActive());
  Game("Jan Jansen", 50);
  EXPECT_EQ(Tree("outbound"), std::vector<std::string>{});
  EXPECT_EQ(Tree("inbound").size(), 1u);
  EXPECT_FALSE(fs::exists(PathOf("raptoets-league.dat")));
  EXPECT_FALSE(fs::exists(PathOf("raptoets-league.lck")));
  EXPECT_EQ(Log(), "");
}

TEST_F(League, ABadSettingIsLoggedAndTheGameRunsWithoutTheLeague) {
  struct Case {
    std::function<void()> make;
    std::string logged;
  } cases[] = {
      {[&] { WriteFile("league.cfg", "league X\nfoo bar\n"); }, ": line 2: unknown key \"foo\";"},
      {[&] { unlink(PathOf("league.cfg").c_str()); }, ": cannot be read;"},
      {[&] { WriteFile("league.cfg", std::string(game::kLeagueSettingMax + 1, '#')); }, ": too large;"},
      {[&] { fs::remove(PathOf("inbound")); }, ": the inbound " + PathOf("inbound") + " is not a directory;"},
      {[&] { fs::remove(PathOf("outbound")); }, ": the outbound " + PathOf("outbound") + " is not a directory;"},
  };
  for (const Case& c : cases) {
    Setting("member 2:280/2\n");
    fs::create_directories(PathOf("inbound"));
    fs::create_directories(PathOf("outbound"));
    WriteFile("door.log", "");
    c.make();
    game::StartLeague();
    EXPECT_FALSE(game::LeagueActive()) << c.logged;
    EXPECT_NE(Log().find("League: the setting " + PathOf("league.cfg") + c.logged +
                         " the game runs without the league"),
              std::string::npos)
        << Log();
    Game("Jan Jansen", 50);
    EXPECT_FALSE(fs::exists(PathOf("raptoets-league.dat"))) << c.logged;
    if (fs::exists(PathOf("outbound"))) {
      EXPECT_EQ(Tree("outbound"), std::vector<std::string>{});
    }
  }
}

TEST_F(League, AGameThatChangesTheTableGoesToEveryMemberThroughTheOutbound) {
  game::StartLeague();
  ASSERT_TRUE(game::LeagueActive()) << Log();
  EXPECT_EQ(Tree("outbound"), std::vector<std::string>{});  // no table yet: nothing to send
  Game("Jan Jansen", 50);
  // The sequence is the time of the save (the banner took its seconds first).
  const std::string seq = std::to_string(game::NextLeagueSeq(0));
  const std::string out = PathOf("outbound");
  const std::string a = "raptoets-2-280-1-to-", b = "-" + seq + ".rtl";
  EXPECT_EQ(Tree("outbound"),
            (std::vector<std::string>{"01180002.flo", "01180007.pnt", "01180007.pnt/00000001.flo",
                                      "01180007.pnt/" + a + "2-280-7-1" + b, a + "2-280-2" + b}));
  EXPECT_EQ(Tree("outbound.003"), (std::vector<std::string>{"02790005.flo", a + "3-633-5" + b}));
  EXPECT_EQ(Flow("/01180002.flo"), std::vector<std::string>{"^" + out + "/" + a + "2-280-2" + b});
  EXPECT_EQ(Flow(".003/02790005.flo"), std::vector<std::string>{"^" + out + ".003/" + a + "3-633-5" + b});
  LeagueFile sent;
  ASSERT_EQ(game::ParseLeagueFile(ReadFile("outbound/" + a + "2-280-2" + b), sent), LeagueParse::Ok);
  EXPECT_EQ(sent.league, "Snelle Typers");
  EXPECT_EQ(sent.from, Addr("2:280/1"));
  EXPECT_EQ(sent.board, "De Zolder");
  EXPECT_EQ(std::to_string(sent.seq), seq);
  EXPECT_EQ(sent.entries, (std::vector<LeagueEntry>{{"Jan Jansen", 50, "2026-12-22"}}));

  // The next game that enters the table: a new file with a greater sequence, appended to the
  // flow file; the first file stays as it was. Its date stays with the old entry.
  Game("Piet", 70);
  auto flow = Flow("/01180002.flo");
  ASSERT_EQ(flow.size(), 2u);
  EXPECT_EQ(flow[0], "^" + out + "/" + a + "2-280-2" + b);
  LeagueFile second;
  ASSERT_EQ(game::ParseLeagueFile(ReadFile(flow[1].substr(1 + PathOf("").size())), second),
            LeagueParse::Ok);
  EXPECT_GT(second.seq, sent.seq);
  EXPECT_EQ(second.entries, (std::vector<LeagueEntry>{{"Piet", 70, "2026-12-22"},
                                                      {"Jan Jansen", 50, "2026-12-22"}}));
  // A game below a full table changes nothing and sends nothing.
  for (int i = 0; i < 8; ++i) Game("Vol", 100 + i);
  const size_t files = Tree("outbound").size();
  Game("Laag", 1);
  EXPECT_EQ(Tree("outbound").size(), files);
}

TEST_F(League, WithAHubOnlyTheHubIsSentToAndTheMembersComeThroughIt) {
  Setting("hub 2:280/9\nmember 2:280/2\n");
  game::StartLeague();
  Game("Jan Jansen", 50);
  const std::string seq = std::to_string(game::NextLeagueSeq(0));
  EXPECT_EQ(Tree("outbound"),
            (std::vector<std::string>{"01180009.flo", "raptoets-2-280-1-to-2-280-9-" + seq + ".rtl"}));
  Arrive("raptoets-2-280-2-to-2-280-9-5.rtl", game::WriteLeagueFile(FromB(5)));
  game::TakeInLeague();
  ASSERT_EQ(Kept().boards.size(), 1u);
  EXPECT_EQ(Kept().boards[0].name, "De Kelder");
}

TEST_F(League, TheHubPassesEachMembersFileOnToTheOtherMembers) {
  Setting("hub 2:280/1\nmember 2:280/2\nmember 2:280/3\n");
  game::StartLeague();
  const std::string fromB = game::WriteLeagueFile(FromB(5));
  Arrive("raptoets-2-280-2-to-2-280-1-5.rtl", fromB);
  game::TakeInLeague();
  EXPECT_EQ(Tree("outbound"), (std::vector<std::string>{"01180003.flo", "raptoets-2-280-2-to-2-280-3-5.rtl"}));
  EXPECT_EQ(ReadFile("outbound/raptoets-2-280-2-to-2-280-3-5.rtl"), fromB);  // as it came
  // A file it does not take in is not passed on.
  Arrive("raptoets-2-280-2-to-2-280-1-4.rtl", game::WriteLeagueFile(FromB(4)));
  game::TakeInLeague();
  EXPECT_EQ(Flow("/01180003.flo").size(), 1u);
  // Its own table goes to every member.
  Game("Jan Jansen", 50);
  EXPECT_EQ(Flow("/01180002.flo").size(), 1u);
  EXPECT_EQ(Flow("/01180003.flo").size(), 2u);
}

TEST_F(League, ABusyDestinationIsLeftAloneAndGetsTheNewestAtTheNextStart) {
  Setting("member 2:280/2\n");
  game::StartLeague();
  const std::string mailer = std::to_string(getppid()) + "\n";  // a living process
  WriteFile("outbound/01180002.bsy", mailer);  // the mailer is calling it
  Game("Jan Jansen", 50);
  EXPECT_EQ(Tree("outbound"), std::vector<std::string>{"01180002.bsy"});
  EXPECT_NE(Log().find("League: 2:280/2 is busy; the newest top 10 goes at the next chance"),
            std::string::npos);
  EXPECT_EQ(ReadFile("outbound/01180002.bsy"), mailer);
  unlink(PathOf("outbound/01180002.bsy").c_str());
  game::StartLeague();  // the next caller
  auto flow = Flow("/01180002.flo");
  ASSERT_EQ(flow.size(), 1u);
  LeagueFile sent;
  ASSERT_EQ(game::ParseLeagueFile(ReadFile(flow[0].substr(1 + PathOf("").size())), sent), LeagueParse::Ok);
  EXPECT_EQ(sent.entries.size(), 1u);
  game::StartLeague();  // nobody behind: nothing more
  EXPECT_EQ(Flow("/01180002.flo").size(), 1u);

  // A busy flag left by a mailer that died hours ago is taken over.
  WriteFile("outbound/01180002.bsy", "");
  struct utimbuf old = {time(nullptr) - 7 * 3600, time(nullptr) - 7 * 3600};
  utime(PathOf("outbound/01180002.bsy").c_str(), &old);
  Game("Piet", 70);
  EXPECT_EQ(Flow("/01180002.flo").size(), 2u);
  EXPECT_FALSE(fs::exists(PathOf("outbound/01180002.bsy")));
}

// A process that has ended and been reaped: its number names no living process.
long DeadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(League, ABusyFlagOfAProcessThatIsGoneIsTakenOverAtOnce) {
  Setting("member 2:280/2\n");
  game::StartLeague();
  WriteFile("outbound/01180002.bsy", std::to_string(DeadPid()) + "\n");  // a door killed while it held it
  Game("Jan Jansen", 50);
  EXPECT_EQ(Flow("/01180002.flo").size(), 1u) << Log();
  EXPECT_FALSE(fs::exists(PathOf("outbound/01180002.bsy")));
  EXPECT_EQ(Log().find("is busy"), std::string::npos) << Log();
  // A link under the flag's name is nobody's flag to take over or remove, and is not followed.
  WriteFile("elsewhere", "keep\n");
  fs::create_symlink(PathOf("elsewhere"), PathOf("outbound/01180002.bsy"));
  Game("Piet", 70);
  EXPECT_EQ(Flow("/01180002.flo").size(), 1u);
  EXPECT_TRUE(fs::is_symlink(PathOf("outbound/01180002.bsy")));
  EXPECT_EQ(ReadFile("elsewhere"), "keep\n");
}

// The lines of every flow file under dir, sorted.
std::vector<std::string> FlowLinesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".flo") {
      std::ifstream in(e.path());
      for (std::string line; std::getline(in, line);) out.push_back(line);
    }
  std::sort(out.begin(), out.end());
  return out;
}

// A session that ends right after its game (the caller hangs up, the time is up: the end comes
// before the door waits again) still announces the game's file once to every member. One that
// ends through a run-time error sends nothing then, and the next start announces one file once
// to each.
TEST_F(League, ASessionThatEndsRightAfterTheGameStillAnnouncesItOnceToEveryMember) {
  struct Case {
    const char* how;
    void (*end)();
    bool sentAtEnd;
  } cases[] = {
      {"the end of the program", [] { bixo::platform::Halt(0); }, true},
      {"a run-time error", [] { bixo::platform::RunError(216); }, false},
  };
  for (const Case& c : cases) {
    testenv::ResetDoor();
    auto& lib = bixo::door::core::Lib;
    lib.ProgramDir = dir + "/";
    lib.DoorStarted = true;
    lib.LocalMode = true;
    bixo::door::core::WritableExitInfo().SetTimeLeft(600);
    fs::remove_all(PathOf("outbound"));
    fs::remove_all(PathOf("outbound.003"));
    fs::create_directory(PathOf("outbound"));
    fs::remove(PathOf("raptoets-league.dat"));
    fs::remove(PathOf("raptoets.sco"));
    game::StartLeague();
    const int code = testenv::RunUntilHalt([&] {
      bixo::door::core::WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserName, "Jan Jansen");
      game::gameState.Score = 50;
      game::GameOver();
      c.end();
    });
    ASSERT_NE(code, -1) << c.how;
    const uint64_t made = Kept().seq;
    std::vector<std::string> want;
    for (const char* to : {"2-280-2", "3-633-5", "2-280-7-1"}) {
      const std::string box = std::string(to) == "3-633-5" ? "outbound.003/" : "outbound/";
      const std::string sub = std::string(to) == "2-280-7-1" ? "01180007.pnt/" : "";
      want.push_back("^" + PathOf(box + sub + "raptoets-2-280-1-to-" + to + "-"));
    }
    std::sort(want.begin(), want.end());
    auto announced = [&](uint64_t seq) {
      std::vector<std::string> w;
      for (const std::string& p : want) w.push_back(p + std::to_string(seq) + ".rtl");
      std::sort(w.begin(), w.end());
      return w;
    };
    if (c.sentAtEnd) {
      EXPECT_EQ(FlowLinesUnder(dir),
                announced(made))
          << c.how;
    } else {
      EXPECT_EQ(Tree("outbound"), std::vector<std::string>{}) << c.how;
    }
    // The next caller's start: whatever is behind gets one new file, and nothing goes twice.
    testenv::ResetDoor();
    lib.ProgramDir = dir + "/";
    lib.DoorStarted = true;
    lib.LocalMode = true;
    game::StartLeague();
    bixo::platform::WaitTimeoutMs();
    const uint64_t last = Kept().seq;
    EXPECT_EQ(last > made, !c.sentAtEnd) << c.how;
    EXPECT_EQ(FlowLinesUnder(dir),
              announced(last))
        << c.how;
    for (const game::LeagueSent& s : Kept().sent) EXPECT_EQ(s.seq, last) << c.how;
    EXPECT_EQ(Kept().sent.size(), 3u) << c.how;
  }
}

// What goes after a game is the table as saved last, here or on another node between this
// game's end and the door's next wait: one file to each member, with both scores.
TEST_F(League, AfterTheGameTheNewestSavedTableGoesOnceToEachMember) {
  Setting("member 2:280/2\nmember 2:280/3\n");
  game::StartLeague();
  bixo::door::core::WritableExitInfo().SetStr(bixo::door::core::exitinfo::UserName, "Jan Jansen");
  game::gameState.Score = 50;
  game::GameOver();
  const auto thisNode = game::scoreTable.record;
  game::scoreTable.PlayerName = "Piet";
  ASSERT_TRUE(game::EnterScore(70));   // another node's save, in the same table file
  game::scoreTable.record = thisNode;  // this node has not read it
  bixo::platform::WaitTimeoutMs();
  for (const char* flo : {"/01180002.flo", "/01180003.flo"}) {
    auto flow = Flow(flo);
    ASSERT_EQ(flow.size(), 1u) << flo;
    LeagueFile sent;
    ASSERT_EQ(game::ParseLeagueFile(ReadFile(flow[0].substr(1 + PathOf("").size())), sent),
              LeagueParse::Ok);
    EXPECT_EQ(sent.entries, (std::vector<LeagueEntry>{{"Piet", 70, "2026-12-22"},
                                                      {"Jan Jansen", 50, "2026-12-22"}}));
  }
  game::StartLeague();  // the next caller: nothing is behind
  EXPECT_EQ(Flow("/01180002.flo").size(), 1u);
}

// Forged files in the secure inbound of a league with keys: each refused and logged, nothing
// kept of it, and the real board's next file taken as if the forgery had never come.
TEST_F(League, AForgedFileIsRefusedAndTheRealBoardsNextFileIsTaken) {
  const std::string keyB = "Sleutel-van-B-2027", keyC = "Sleutel-van-C-2027";
  Setting("member 2:280/2 " + keyB + "\nmember 2:280/3 " + keyC + "\n");
  game::StartLeague();
  ASSERT_TRUE(game::LeagueActive()) << Log();
  Arrive("raptoets-b-50.rtl", bixo::door::interbbs::SignPacket(game::WriteLeagueFile(FromB(50)), keyB));
  game::TakeInLeague();
  ASSERT_EQ(Kept().boards.size(), 1u) << Log();
  const std::string state = ReadFile("raptoets-league.dat");

  // B's signed file with a score raised and its CRC made again: the keyed checksum stays B's.
  const std::string real = bixo::door::interbbs::SignPacket(game::WriteLeagueFile(FromB(60)), keyB);
  std::string raised = Body(FromB(60));
  raised.replace(raised.find("120 "), 4, "999 ");
  const std::string tampered = Resealed(raised) + real.substr(real.rfind("hmac "));
  struct Case {
    const char* what;
    std::string bytes, logged;
  } forged[] = {
      {"no key", game::WriteLeagueFile(FromB(999999999999999999)),
       "from 2:280/2 without a keyed checksum; the league has keys"},
      {"another member's key", bixo::door::interbbs::SignPacket(game::WriteLeagueFile(FromB(999999999999999999)), keyC),
       "from 2:280/2, its keyed checksum not made with its key (a forgery, or a key that differs)"},
      {"a guessed key", bixo::door::interbbs::SignPacket(game::WriteLeagueFile(FromB(70)), "Geheim-sleutel-17"),
       "from 2:280/2, its keyed checksum not made with its key"},
      {"changed after signing", tampered, "from 2:280/2, its keyed checksum not made with its key"},
      {"the right key, a huge sequence",
       bixo::door::interbbs::SignPacket(game::WriteLeagueFile(FromB(999999999999999999)), keyB),
       "sequence 999999999999999999 of 2:280/2 is more than a day ahead of this board's clock"},
  };
  for (const Case& c : forged) {
    WriteFile("door.log", "");
    Arrive("raptoets-forged.rtl", c.bytes);
    game::TakeInLeague();
    EXPECT_NE(Log().find("League: skipped raptoets-forged.rtl: " + c.logged), std::string::npos)
        << c.what << "\n" << Log();
    EXPECT_EQ(Log().find("Sleutel"), std::string::npos) << "a key in the log: " << Log();
    EXPECT_EQ(ReadFile("raptoets-league.dat"), state) << c.what;
    EXPECT_EQ(Tree("inbound"), std::vector<std::string>{}) << c.what;
  }
  Arrive("raptoets-b-51.rtl", bixo::door::interbbs::SignPacket(game::WriteLeagueFile(FromB(51)), keyB));
  game::TakeInLeague();
  ASSERT_EQ(Kept().boards.size(), 1u);
  EXPECT_EQ(Kept().boards[0].seq, 51u) << Log();

  // What this board sends carries the checksum of the key it shares with each destination.
  Game("Jan Jansen", 50);
  auto signedWith = [&](const std::string& flow, const std::string& key) {
    auto lines = Flow(flow);
    if (lines.size() != 1) return false;
    std::string bytes = ReadFile(lines[0].substr(1 + PathOf("").size()));
    std::string_view body, mac;
    return bixo::door::interbbs::SplitPacketSignature(bytes, body, mac) && bixo::door::interbbs::PacketMacMatches(key, body, mac);
  };
  EXPECT_TRUE(signedWith("/01180002.flo", keyB));
  EXPECT_TRUE(signedWith("/01180003.flo", keyC));
  EXPECT_FALSE(signedWith("/01180003.flo", keyB));
}

// The hub checks each member's file with that member's key and signs it again for each other
// member, who checks it with the key it shares with the hub; a forgery goes nowhere.
TEST_F(League, TheHubPassesOnOnlyWhatItsMembersKeyProves) {
  const std::string keyB = "Sleutel-van-B-2027", keyC = "Sleutel-van-C-2027";
  Setting("hub 2:280/1\nmember 2:280/2 " + keyB + "\nmember 2:280/3 " + keyC + "\n");
  game::StartLeague();
  ASSERT_TRUE(game::LeagueActive()) << Log();
  // Board C forging B: its own key, B's address, a sequence to shut B out.
  Arrive("raptoets-forged.rtl", bixo::door::interbbs::SignPacket(game::WriteLeagueFile(FromB(999999999999999999)), keyC));
  game::TakeInLeague();
  EXPECT_EQ(Tree("outbound"), std::vector<std::string>{});
  EXPECT_NE(Log().find("skipped raptoets-forged.rtl: from 2:280/2, its keyed checksum"), std::string::npos)
      << Log();

  const std::string body = game::WriteLeagueFile(FromB(5));
  Arrive("raptoets-2-280-2-to-2-280-1-5.rtl", bixo::door::interbbs::SignPacket(body, keyB));
  game::TakeInLeague();
  const std::string passed = ReadFile("outbound/raptoets-2-280-2-to-2-280-3-5.rtl");
  EXPECT_EQ(passed, bixo::door::interbbs::SignPacket(body, keyC));

  // Board C behind the hub takes it with the hub's key, and nothing signed otherwise.
  game::LeagueSetting c;
  std::string why;
  ASSERT_TRUE(game::ParseLeagueSetting("league Snelle Typers\naddress 2:280/3\nboard C\nhub 2:280/1 " +
                                           keyC + "\nmember 2:280/2\noutbound /o\ninbound /i\n",
                                       c, why))
      << why;
  game::LeagueKept kept;
  EXPECT_EQ(game::TakeInLeagueBytes(passed, c, kept, game::LeagueSeqLimit()).verdict,
            game::LeagueVerdict::Taken);
  game::LeagueKept fresh;
  EXPECT_EQ(game::TakeInLeagueBytes(bixo::door::interbbs::SignPacket(body, keyB), c, fresh, game::LeagueSeqLimit()).verdict,
            game::LeagueVerdict::BadKey);
}

// The outbound runs out of room half-way through the flow line (a file size limit stands in
// for the full disk): the flow file is left as it was, the league file is not left behind nor
// counted as sent, and once there is room the next start announces it once, on a line of its
// own even after a flow file that another program left without a line end.
TEST_F(League, AFullOutbountDuringTheAppendLeavesAFlowFileWholeAndAnnouncesOnce) {
  Setting("member 2:280/2\n");
  game::StartLeague();
  const std::string before = "^" + PathOf("outbound/mail.pkt") + "\n" + std::string(600, '#') + "\n";
  WriteFile("outbound/01180002.flo", before);
  WriteFile("door.log", "");
  {
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = before.size() + 20;  // room for the league file, not for the whole line
    setrlimit(RLIMIT_FSIZE, &small);
    Game("Jan Jansen", 50);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_EQ(ReadFile("outbound/01180002.flo"), before);
  EXPECT_NE(Log().find("League: cannot announce " + PathOf("outbound/raptoets-2-280-1-to-2-280-2-")),
            std::string::npos)
      << Log();
  EXPECT_EQ(Tree("outbound"), std::vector<std::string>{"01180002.flo"});
  EXPECT_EQ(Kept().sent, std::vector<game::LeagueSent>{});

  // Another program's line cut short: ours starts on a line of its own.
  WriteFile("outbound/01180002.flo", before + "^" + PathOf("outbound/cut"));
  game::StartLeague();  // the next caller, with room again
  auto flow = Flow("/01180002.flo");
  ASSERT_EQ(flow.size(), 4u);
  EXPECT_EQ(flow[2], "^" + PathOf("outbound/cut"));
  LeagueFile sent;
  ASSERT_EQ(game::ParseLeagueFile(ReadFile(flow[3].substr(1 + PathOf("").size())), sent), LeagueParse::Ok);
  EXPECT_EQ(Kept().sent, (std::vector<game::LeagueSent>{{Addr("2:280/2"), sent.seq}}));
  game::StartLeague();
  EXPECT_EQ(Flow("/01180002.flo").size(), 4u);
}

// An outbound the door may not write is said to be so, not that the link is busy.
TEST_F(League, AReadOnlyOutboundIsLoggedAsWhatItIs) {
  Setting("member 2:280/2\n");
  game::StartLeague();
  chmod(dir.c_str(), 0777);  // the door user below reaches its log and state
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) chmod(e.path().c_str(), 0666);
  chmod(PathOf("outbound").c_str(), 0555);
  // Root writes anywhere: the door then runs as nobody, as a door user would.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  Game("Jan Jansen", 50);
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  chmod(PathOf("outbound").c_str(), 0755);
  EXPECT_NE(Log().find("League: cannot write the outbound " + PathOf("outbound") +
                       "/ for 2:280/2: Permission denied"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("is busy"), std::string::npos) << Log();
}

TEST_F(League, TheNewestFileOfEachBoardIsKeptAndEveryFileIsTakenOnceAndRemoved) {
  game::StartLeague();
  // Newer files first and older ones behind them, in one look and in a later one.
  Arrive("raptoets-2-280-2-to-2-280-1-5.rtl", game::WriteLeagueFile(FromB(5, {{"Vijf", 5, "2026-12-05"}})));
  Arrive("raptoets-2-280-2-to-2-280-1-6.rtl", game::WriteLeagueFile(FromB(6, {{"Zes", 6, "2026-12-06"}})));
  game::TakeInLeague();
  Arrive("raptoets-2-280-2-to-2-280-1-7.rtl", game::WriteLeagueFile(FromB(7, {{"Zeven", 7, "2026-12-07"}})));
  Arrive("raptoets-2-280-2-to-2-280-1-4.rtl", game::WriteLeagueFile(FromB(4, {{"Vier", 4, "2026-12-04"}})));
  LeagueFile c = FromB(3, {{"Karel", 300, "2026-11-30"}});
  c.from = Addr("3:633/5");
  c.board = "Het Zuiden";
  Arrive("RAPTOETS-3-633-5-TO-2-280-1-3.RTL", game::WriteLeagueFile(c));
  Arrive("other.pkt", "a mail packet");
  game::TakeInLeague();
  EXPECT_EQ(Tree("inbound"), std::vector<std::string>{"other.pkt"});
  game::LeagueKept k = Kept();
  ASSERT_EQ(k.boards.size(), 2u);
  EXPECT_EQ(k.boards[0].seq, 7u);
  EXPECT_EQ(k.boards[0].entries, (std::vector<LeagueEntry>{{"Zeven", 7, "2026-12-07"}}));
  EXPECT_EQ(k.boards[1].name, "Het Zuiden");
  EXPECT_NE(Log().find("skipped raptoets-2-280-2-to-2-280-1-4.rtl: sequence 4 of 2:280/2 is not "
                       "newer than 6"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("took in the top 10 of Het Zuiden (3:633/5), sequence 3"), std::string::npos);
  // Taken in again: nothing more there, nothing changes.
  const std::string state = ReadFile("raptoets-league.dat");
  game::TakeInLeague();
  EXPECT_EQ(ReadFile("raptoets-league.dat"), state);
}

// Bad files in the secure inbound: each is skipped (or its names made harmless), logged and
// removed; nothing else changes.
TEST_F(League, BadFilesAreSkippedOrMadeHarmlessAndLogged) {
  game::StartLeague();
  Arrive("raptoets-2-280-2-to-2-280-1-50.rtl", game::WriteLeagueFile(FromB(50)));
  game::TakeInLeague();
  const std::string state = ReadFile("raptoets-league.dat");
  ASSERT_EQ(Kept().boards.size(), 1u);

  auto with = [](auto change) {
    LeagueFile f = FromB(60);
    change(f);
    return game::WriteLeagueFile(f);
  };
  std::string badCrc = game::WriteLeagueFile(FromB(60));
  badCrc[badCrc.find("Piet")] = 'Q';
  struct Case {
    const char* what;
    std::string bytes;
    std::string logged;
  } skipped[] = {
      {"wrong league", with([](LeagueFile& f) { f.league = "Trage\x1B[2J Typers"; }),
       "of another league, Trage?[2J Typers"},
      {"unknown sender", with([](LeagueFile& f) { f.from = Addr("2:280/99"); }),
       "from 2:280/99, not a board of the setting"},
      {"this board's own address", with([](LeagueFile& f) { f.from = Addr("2:280/1"); }),
       "from this board's own address"},
      {"older sequence", game::WriteLeagueFile(FromB(49)), "sequence 49 of 2:280/2 is not newer than 50"},
      {"the same sequence", game::WriteLeagueFile(FromB(50)), "sequence 50 of 2:280/2 is not newer than 50"},
      {"bad checksum", badCrc, "a bad checksum"},
      // The clock stands at 2026-12-22: a day ahead is the most a board's clock may be.
      {"a huge sequence", game::WriteLeagueFile(FromB(999999999999999999)),
       "sequence 999999999999999999 of 2:280/2 is more than a day ahead of this board's clock"},
      {"two days ahead", game::WriteLeagueFile(FromB(20261224120000)),
       "sequence 20261224120000 of 2:280/2 is more than a day ahead of this board's clock"},
      {"huge", std::string(1 << 20, 'R'), "too large"},
      {"damaged", "RapToets league 1\nleague Snelle Typers\n", "damaged"},
      {"not a league file", "hello", "not a league file"},
  };
  for (const Case& c : skipped) {
    WriteFile("door.log", "");
    Arrive("raptoets-bad.rtl", c.bytes);
    game::TakeInLeague();
    EXPECT_EQ(Log().find("\x1B"), std::string::npos) << c.what;
    EXPECT_NE(Log().find("League: skipped raptoets-bad.rtl: " + c.logged), std::string::npos)
        << c.what << "\n" << Log();
    EXPECT_EQ(ReadFile("raptoets-league.dat"), state) << c.what;
    EXPECT_EQ(Tree("inbound"), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(Tree("outbound"), std::vector<std::string>{}) << c.what;
  }

  // Names with control codes and text codes are taken, made harmless for good.
  WriteFile("door.log", "");
  Arrive("raptoets-codes.rtl", with([](LeagueFile& f) {
           f.board = "Kelder\x07\x0B" "ADMIN|";
           f.entries = {{"\x1B[2J\x1B[6nEve", 500, "2026-12-21"},
                        {"`0F`Blink\x06" "A\x16\x01\x1F", 400, "2026-12-21"},
                        {"\x0C\x19Z\x50\x7F", 300, "2026-12-21"}};
         }));
  game::TakeInLeague();
  game::LeagueKept k = Kept();
  ASSERT_EQ(k.boards.size(), 1u);
  EXPECT_EQ(k.boards[0].name, "Kelder??ADMIN|");
  EXPECT_EQ(k.boards[0].entries,
            (std::vector<LeagueEntry>{{"?[2J?[6nEve", 500, "2026-12-21"},
                                      {"'0F'Blink?A???", 400, "2026-12-21"},
                                      {"??ZP?", 300, "2026-12-21"}}));
  EXPECT_NE(Log().find("took in the top 10 of Kelder??ADMIN| (2:280/2), sequence 60"), std::string::npos)
      << Log();
  EXPECT_EQ(Tree("outbound"), std::vector<std::string>{});
}

TEST_F(League, ANameThatCouldBeAPathIsNeverOpened) {
  game::StartLeague();
  fs::create_directory(PathOf("elsewhere"));
  WriteFile("elsewhere/raptoets-x", game::WriteLeagueFile(FromB(9)));
  // A backslash is a separator to the file layer; such a name in the inbound is not ours.
  Arrive("raptoets-\\..\\elsewhere\\raptoets-x", game::WriteLeagueFile(FromB(8)));
  fs::create_symlink(PathOf("elsewhere/raptoets-x"), PathOf("inbound/raptoets-link.rtl"));
  game::TakeInLeague();
  EXPECT_TRUE(fs::exists(PathOf("elsewhere/raptoets-x")));
  EXPECT_TRUE(fs::is_symlink(PathOf("inbound/raptoets-link.rtl")));
  EXPECT_EQ(Kept().boards.size(), 0u);
}

TEST_F(League, AFileInTheInsecureInboundIsNeverRead) {
  game::StartLeague();
  Arrive("raptoets-2-280-2-to-2-280-1-5.rtl", game::WriteLeagueFile(FromB(5)), "inbound-insecure");
  game::TakeInLeague();
  EXPECT_EQ(Tree("inbound-insecure"), std::vector<std::string>{"raptoets-2-280-2-to-2-280-1-5.rtl"});
  EXPECT_EQ(Kept().boards.size(), 0u);
  EXPECT_EQ(Log().find("raptoets-2-280-2"), std::string::npos) << Log();
}

// ---- on screen -------------------------------------------------------------------------------

TEST_F(League, TheLocalTopTenAsAlwaysThenCShowsTheLeaguesBestTen) {
  game::StartLeague();
  Game("Jan Jansen", 50);
  Game("Anna", 990);
  LeagueFile c = FromB(3, {{"Karel", 300, "2026-11-30"}, {"Kees", 50, "2026-11-01"}});
  c.from = Addr("3:633/5");
  c.board = "Het Zuiden";
  Arrive("raptoets-c.rtl", game::WriteLeagueFile(c));
  std::vector<LeagueEntry> many;
  for (int i = 0; i < 10; ++i) many.push_back({"Speler " + std::to_string(i), 100 - i, "2026-12-01"});
  Arrive("raptoets-b.rtl", game::WriteLeagueFile(FromB(4, many)));

  std::vector<std::vector<std::string>> screens;
  auto grab = [&] {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(RowText(r));
    return rows;
  };
  bool typed = false;
  onWait = [&] {
    if (screens.size() < 2 && (screens.empty() || RowText(6).find("competitie") != std::string::npos)) {
      if (screens.empty() || screens.back() != grab()) screens.push_back(grab());
      if (!typed) {
        Type("c");
        typed = true;
      }
    }
  };
  bixo::door::console::DoorTextBackground(0);
  game::LoadScoreTable();
  game::ShowTopTenWithLeague();
  ASSERT_EQ(screens.size(), 2u);
  const auto& local = screens[0];
  EXPECT_EQ(local[5].substr(29, 27), "Naam                  Score");
  EXPECT_EQ(local[8].substr(27, 29), "Anna                     990 ");
  EXPECT_EQ(local[9].substr(27, 28), "Jan Jansen               50 ");
  EXPECT_EQ(local[19].substr(1, 30), "C: de top 10 van de competitie");
  const auto& lg = screens[1];
  EXPECT_EQ(lg[5].substr(3, 76), "Top 10 van de competitie Snelle Typers" + std::string(38, ' '));
  EXPECT_EQ(lg[6].substr(3, 64), "Naam" + std::string(23, ' ') + "BBS" + std::string(29, ' ') + "Score");
  EXPECT_EQ(lg[7].substr(1, 78), " " + std::string(76, '\xC4') + " ");
  auto row = [](const std::string& name, const std::string& board, const std::string& score) {
    std::string s = name;
    s.resize(27, ' ');
    s += board;
    s.resize(59, ' ');
    return s + score;
  };
  const char* want[10][3] = {{"Anna", "De Zolder", "990"},          {"Karel", "Het Zuiden", "300"},
                             {"Speler 0", "De Kelder", "100"},      {"Speler 1", "De Kelder", "99"},
                             {"Speler 2", "De Kelder", "98"},       {"Speler 3", "De Kelder", "97"},
                             {"Speler 4", "De Kelder", "96"},       {"Speler 5", "De Kelder", "95"},
                             {"Speler 6", "De Kelder", "94"},       {"Speler 7", "De Kelder", "93"}};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(lg[8 + i].substr(3, 59 + strlen(want[i][2]) + 1), row(want[i][0], want[i][1], want[i][2]) + " ") << i;
  EXPECT_EQ(AttrAt(4, 9), 0x0E);
  // All of it blanked again, the frame's edges and the rest of the screen kept.
  for (int r = 6; r <= 18; ++r) EXPECT_EQ(RowText(r, 2, 79), std::string(78, ' ')) << r;
  EXPECT_EQ(RowText(20, 1, 40), std::string(40, ' '));
  // The local table is unchanged by it all.
  game::LoadScoreTable();
  EXPECT_EQ(game::ScoreName(1), "Anna");
  EXPECT_EQ(game::ScoreName(3), "");
}

TEST_F(League, AKeyButTheLeaguesIsLeftForTheMenuInEachLanguage) {
  game::StartLeague();
  int waits = 0;
  onWait = [&] {
    if (waits++ == 0) Type("3");
  };
  game::LoadScoreTable();
  game::ShowTopTenWithLeague();
  EXPECT_EQ(RowText(6).find("competitie"), std::string::npos);
  ASSERT_TRUE(bixo::door::console::DoorKeyPressed());
  EXPECT_EQ(bixo::door::console::DoorReadKey(), '3');

  // In English the key is L; a C is then the menu's.
  game::SetGameLanguage(game::Language::English);
  for (const char* key : {"c", "L"}) {
    waits = 0;
    bool league = false;
    onWait = [&] {
      if (waits++ == 0) Type(key);
      league = league || RowText(6).find("The top 10 of the league") != std::string::npos;
    };
    game::ShowTopTenWithLeague();
    EXPECT_EQ(league, key[0] == 'L') << key;
    EXPECT_EQ(bixo::door::console::DoorKeyPressed(), key[0] == 'c') << key;
    bixo::door::console::FlushKeys();
  }
  game::ResetGameLanguage();
}

TEST_F(League, NamesFromOtherBoardsAreShownNeverObeyed) {
  game::StartLeague();
  Arrive("raptoets-b.rtl", game::WriteLeagueFile(FromB(4, {{"\x1B[2J`C:Eve\x06" "A", 500, "2026-12-01"}})));
  game::TakeInLeague();
  static std::string sent;
  sent.clear();
  bixo::door::link::fossil.SendCharHook = [](uint8_t ch) { sent.push_back(char(ch)); };
  bixo::door::console::InstallDoorOutput();
  std::string local;
  onWait = [&] {
    if (local.empty()) local = RowText(9, 4, 13);
  };
  game::ShowLeagueTopTen();
  bixo::door::console::RemoveDoorOutput();
  bixo::door::link::fossil.SendCharHook = nullptr;
  EXPECT_EQ(local, "?[2J'C:Eve");
  EXPECT_NE(sent.find("?[2J'C:Eve?A"), std::string::npos) << sent;
  EXPECT_EQ(RowText(1), std::string(80, ' '));
}

}  // namespace
}  // namespace gametest
