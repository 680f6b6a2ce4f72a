// The wall across the league, in real directories: a line left on another board's wall joins
// this wall once, with its board's name; a replayed packet or one from a board the setting does
// not name never shows; a line left here goes to every board; and the shared reader refuses
// the same bad packets for both doors, never taking one door's packet for the other's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <bixo/door/core/ra_records.h>
#include <bixo/door/interbbs/exchange.h>
#include <bixo/door/interbbs/packet.h>
#include <bixo/door/session/door_log.h>
#include "door/session/door_lifecycle_internal.h"
#include "game/league_file.h"
#include "game/league_inbound.h"
#include "oneliners/oneliners.h"
#include "oneliners/wall.h"
#include "oneliners/wall_league.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/test_env.h"
#include "door/session/door_log_internal.h"

namespace oneliners {
namespace {

namespace fs = std::filesystem;
namespace ib = bixo::door::interbbs;

// The parse result is dereferenced unchecked, so the text given here must be a well-formed
// address.
ib::FtnAddress Addr(const char* s) { return *ib::ParseFtnAddress(s); }

// A file that cannot be opened reads as an empty string, not as a failure; a missing wall or log
// therefore shows up in the comparison that follows.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An existing file is replaced. The stream is a temporary, closed at the end of the statement, so
// the bytes can be read back by the next call.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A wall packet of board A (2:280/1) with these lines ("line SEQ DATE NAME<TAB>TEXT").
std::string FromA(uint64_t seq, const std::vector<std::string>& lines, const char* from = "2:280/1") {
  // The league name must match the one in league.cfg or the packet is turned away. The board name
  // stays "Board A" even when another sender address is passed.
  return ib::WritePacket(kWallKind, {"Snelle Typers", Addr(from), "Board A", seq, lines});
}

// Board B (2:280/2) of a league with board A; its wall in data/.
class WallLeagueTest : public ::testing::Test {
 protected:
  // The door is reset and started before the test's own directories and log are set. bbs.dir ends
  // in a slash, so names are appended to it directly.
  void SetUp() override {
    testenv::ResetDoor();
    bixo::door::session::InitDoorLibrary();
    bbs.Write();
    bbs.Enter();
    for (const char* d : {"data", "outbound", "inbound"}) fs::create_directory(bbs.dir + d);
    setenv("BIXO_DATA_DIR", (bbs.dir + "data").c_str(), 1);
    bixo::door::session::SetOwnLogFile(bbs.dir + "door.log");
    // This board is 2:280/2 and 2:280/1 is the one member, which makes 2:280/9 a stranger in the
    // tests below.
    Write(bbs.dir + "league.cfg", "league Snelle Typers\naddress 2:280/2\nboard Board B\nmember 2:280/1\n"
                                  "outbound " + bbs.dir + "outbound\ninbound " + bbs.dir + "inbound\n");
    setenv("ONELINERS_LEAGUE", (bbs.dir + "league.cfg").c_str(), 1);
  }
  // The environment and the league state belong to the process, not to the fixture; left set, they
  // would reach the tests that run after this one.
  void TearDown() override {
    unsetenv("ONELINERS_LEAGUE");
    unsetenv("BIXO_DATA_DIR");
    ResetWallLeague();
    bixo::door::session::SetOwnLogFile("");
  }
  void Arrive(const std::string& name, const std::string& bytes) { Write(bbs.dir + "inbound/" + name, bytes); }
  // Read from the file on disk, so it shows what was really saved. A line left on this board has
  // no board name and starts with "|".
  std::vector<std::string> Wall() const {
    std::vector<std::string> out;
    for (const WallEntry& e : ReadWall(Read(WallPath())))
      out.push_back(e.board + "|" + e.name + "|" + e.text);
    return out;
  }
  std::string Log() const { return Read(bbs.dir + "door.log"); }
  testenv::BbsTree bbs;
};

TEST_F(WallLeagueTest, ALineFromAnotherBoardShowsOnceWithItsBoardsName) {
  std::string message;
  // Left before the league starts, so the wall already holds a line of its own when A's packet is
  // taken in.
  ASSERT_TRUE(LeaveLine("Bob", "a line of B's own", message));
  Arrive("oneliners-2-280-1-to-2-280-2-100.owl", FromA(100, {"line 100 12-22-26 Ann\thello from A"}));
  StartWallLeague();
  ASSERT_TRUE(wallLeague.active) << Log();
  EXPECT_EQ(Wall(), (std::vector<std::string>{"|Bob|a line of B's own", "Board A|Ann|hello from A"}));
  EXPECT_NE(Log().find("Oneliners: took in the wall of Board A (2:280/1), sequence 100"), std::string::npos)
      << Log();

  // The same packet again, a board the setting does not name, then A's next packet with both
  // its lines: only the new line joins.
  Arrive("oneliners-replay.owl", FromA(100, {"line 100 12-22-26 Ann\thello from A"}));
  // Sequence 300 is higher than any seen so far, so the address alone can be the reason for the
  // refusal.
  Arrive("oneliners-stranger.owl", FromA(300, {"line 300 12-22-26 Eve\tfrom nowhere"}, "2:280/9"));
  TakeInWallLeague();
  Arrive("oneliners-2-280-1-to-2-280-2-200.owl",
         FromA(200, {"line 100 12-22-26 Ann\thello from A", "line 200 12-22-26 Cor\tsecond from A"}));
  TakeInWallLeague();
  EXPECT_EQ(Wall(), (std::vector<std::string>{"|Bob|a line of B's own", "Board A|Ann|hello from A",
                                              "Board A|Cor|second from A"}));
  // An equal sequence counts as old: 100 was taken in before, so a second 100 is refused.
  EXPECT_NE(Log().find("skipped oneliners-replay.owl: sequence 100 of 2:280/1 is not newer than 100"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("skipped oneliners-stranger.owl: from 2:280/9, not a board of the setting"),
            std::string::npos);
  // Refused packets leave the inbound too, or they would be judged and logged again at the next
  // look.
  EXPECT_TRUE(fs::is_empty(bbs.dir + "inbound"));

  // What a board sends is made harmless before it joins the wall.
  Arrive("oneliners-codes.owl", FromA(400, {"line 400 12-22-26 \x1B[2JMal\t`0Fcodes\x07"}));
  TakeInWallLeague();
  EXPECT_EQ(Wall().back(), "Board A|?[2JMal|'0Fcodes?");
}

TEST_F(WallLeagueTest, ALineLeftHereGoesToEveryBoardAndABusyOneGetsItAtTheNextStart) {
  StartWallLeague();
  ASSERT_TRUE(wallLeague.active) << Log();
  // The file name is the net and node in hex, four digits each: 280 is 0118 and 1 is 0001. The
  // parent's process number names a running process other than this one.
  Write(bbs.dir + "outbound/01180001.bsy", std::to_string(getppid()) + "\n");  // A's mailer calling
  std::string message;
  // A busy board does not make this fail: the line is on the wall, and only its sending waits.
  ASSERT_TRUE(LeaveLine("Bob", "hello from B", message)) << message;
  EXPECT_NE(Log().find("Oneliners: 2:280/1 is busy; the newest wall goes at the next chance"),
            std::string::npos)
      << Log();
  fs::remove(bbs.dir + "outbound/01180001.bsy");
  StartWallLeague();  // the next caller
  const std::string flow = Read(bbs.dir + "outbound/01180001.flo");
  // In a flow file a leading "^" asks the mailer to delete the file once it is sent.
  ASSERT_EQ(flow.substr(0, 1), "^") << flow;
  // Drops the caret in front and the line end behind, so this holds for a flow file with exactly
  // one entry.
  const std::string file = flow.substr(1, flow.size() - 2);
  EXPECT_EQ(fs::path(file).filename().string().substr(0, 23), "oneliners-2-280-2-to-2-");
  ib::Packet p;
  ASSERT_EQ(ib::ParsePacket(kWallKind, Read(file), p), ib::PacketParse::Ok);
  EXPECT_EQ(p.board, "Board B");
  ASSERT_EQ(p.lines.size(), 1u);
  // The line carries the same sequence as its packet. The date is written out, so the clock must
  // stand on that day.
  EXPECT_EQ(p.lines[0], "line " + std::to_string(p.seq) + " 12-22-26 Bob\thello from B");
  StartWallLeague();  // nobody behind: nothing more
  EXPECT_EQ(Read(bbs.dir + "outbound/01180001.flo"), flow);
}

// Two doors of one board share the setting and the inbound: neither reads the other's packets.
TEST_F(WallLeagueTest, ARapToetsPacketIsNeverReadAsAWallPacketNorTheOtherWayRound) {
  // League, sender and sequence would all suit the setting, which leaves the packet's kind as the
  // reason to refuse it.
  game::LeagueFile scores{"Snelle Typers", Addr("2:280/1"), "Board A", 100, {{"Piet", 120, "2026-12-20"}}};
  const std::string rapToets = game::WriteLeagueFile(scores);
  const std::string wall = FromA(100, {"line 100 12-22-26 Ann\thello"});
  Arrive("raptoets-2-280-1-to-2-280-2-100.rtl", rapToets);
  Arrive("oneliners-posing.owl", rapToets);  // a RapToets packet under a wall name
  StartWallLeague();
  // The file name decides first: under the other door's name the packet stays in the inbound for
  // that door. Under a wall name it is opened, and its contents give it away.
  EXPECT_TRUE(fs::exists(bbs.dir + "inbound/raptoets-2-280-1-to-2-280-2-100.rtl"));  // not the wall's
  EXPECT_NE(Log().find("skipped oneliners-posing.owl: not a league file"), std::string::npos) << Log();
  EXPECT_EQ(Wall(), std::vector<std::string>{});

  ib::Setting s;
  std::string why;
  ASSERT_TRUE(ib::ParseSetting(Read(bbs.dir + "league.cfg"), s, why)) << why;
  game::LeagueKept kept;
  // Nothing has been kept from any board yet, so an old sequence cannot be what turns the packet
  // away.
  EXPECT_EQ(game::TakeInLeagueBytes(wall, s, kept, ib::SeqLimit()).why, "not a league file");
  EXPECT_EQ(ib::JudgePacket(kWallKind, rapToets, s, {}, ib::SeqLimit()).verdict, ib::Verdict::Refused);
}

// The shared reader's faults, for both doors' kinds: each refused with its reason.
TEST(SharedReader, RefusesTheSameBadPacketsForBothDoors) {
  ib::Setting s;
  std::string why;
  ASSERT_TRUE(ib::ParseSetting("league Snelle Typers\naddress 2:280/2\nboard Board B\nmember 2:280/1\n"
                               "outbound /o\ninbound /i\n",
                               s, why));
  // The bad lines break the form of their own kind: a score that is no number, and a wall line
  // with no tab between name and text.
  struct Kind {
    const ib::PacketKind* kind;
    std::string goodLine, badLine;
  } kinds[] = {
      {&game::kLeagueKind, "score 120 2026-12-20 Piet", "score 12x 2026-12-20 Piet"},
      {&kWallKind, "line 5 12-22-26 Ann\thello", "line 5 12-22-26 Ann without a tab"},
  };
  for (const Kind& k : kinds) {
    // The defaults give a packet that passes, so a case changes just the part it is about.
    auto make = [&](uint64_t seq, std::vector<std::string> lines, const char* league = "Snelle Typers",
                    const char* from = "2:280/1") {
      return ib::WritePacket(*k.kind, {league, Addr(from), "Board A", seq, std::move(lines)});
    };
    std::string badCrc = make(50, {k.goodLine});
    // Changed after the checksum was made, so the bytes no longer agree with it.
    badCrc[badCrc.find("Board A")] = 'X';
    std::string otherVersion = make(50, {k.goodLine});
    // The checksum is not made anew here, yet the reason expected is the version and not a bad
    // checksum.
    otherVersion.replace(otherVersion.find(" 1\n"), 3, " 2\n");
    // Sizes are tried one past the limit, kPacketMax + 1 bytes and maxLines + 1 lines. The own
    // address is no member either, but must get its own verdict instead of the stranger's.
    struct Case {
      const char* what;
      std::string bytes;
      ib::Verdict verdict;
      std::string why;
    } cases[] = {
        {"good", make(50, {k.goodLine}), ib::Verdict::Taken, "the " + std::string(k.kind->what) +
                                                                 " of Board A (2:280/1), sequence 50"},
        {"huge", std::string(ib::kPacketMax + 1, 'R'), ib::Verdict::Refused, "too large"},
        {"not a packet", "hello\n", ib::Verdict::Refused, "not a league file"},
        {"other version", otherVersion, ib::Verdict::Refused, "of another version"},
        {"bad checksum", badCrc, ib::Verdict::Refused, "a bad checksum"},
        {"a line out of form", make(50, {k.badLine}), ib::Verdict::Refused, "damaged"},
        {"too many lines", make(50, std::vector<std::string>(k.kind->maxLines + 1, k.goodLine)),
         ib::Verdict::Refused, "damaged"},
        {"cut short", make(50, {k.goodLine}).substr(0, 40), ib::Verdict::Refused, "damaged"},
        {"other league", make(50, {k.goodLine}, "Trage Typers"), ib::Verdict::OtherLeague,
         "of another league, Trage Typers"},
        {"unknown sender", make(50, {k.goodLine}, "Snelle Typers", "2:280/9"), ib::Verdict::UnknownSender,
         "from 2:280/9, not a board of the setting"},
        {"own address", make(50, {k.goodLine}, "Snelle Typers", "2:280/2"), ib::Verdict::FromItself,
         "from this board's own address"},
        {"a huge sequence", make(999999999999999999, {k.goodLine}), ib::Verdict::FromTheFuture,
         "sequence 999999999999999999 of 2:280/1 is more than a day ahead of this board's clock"},
        {"not newer", make(40, {k.goodLine}), ib::Verdict::NotNewer,
         "sequence 40 of 2:280/1 is not newer than 40"},
    };
    for (const Case& c : cases) {
      // Sequence 40 is the last one known from A: 50 passes, and 40 is not newer. The upper limit
      // is a fixed number, so the verdict on the huge sequence does not hang on the day the test
      // runs.
      const ib::Judgement j = ib::JudgePacket(*k.kind, c.bytes, s, {{Addr("2:280/1"), 40}}, 20270101000000);
      EXPECT_EQ(j.verdict, c.verdict) << k.kind->name << ": " << c.what;
      // The reason is compared word for word, also for a packet that is taken, where it describes
      // what came in.
      EXPECT_EQ(j.why, c.why) << k.kind->name << ": " << c.what;
    }
  }
}

}  // namespace
}  // namespace oneliners
