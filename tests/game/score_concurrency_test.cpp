// Many nodes finishing a game at the same moment against one raptoets.sco: every score that
// belongs in the top 10 must be there afterwards, and the spare bytes stay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/score_table.h"
#include <bixo/platform/clock.h>
#include "tests/game/game_fixture.h"
#include "tests/support/test_env.h"
#include "platform/clock_internal.h"

namespace gametest {
namespace {

class ScoreRace : public GameTest {};

TEST_F(ScoreRace, EveryNodesScoreThatBelongsInTheTopTenIsThere) {
  // The table before: ten scores 10, 20, ... 100 and spare bytes that must survive.
  std::array<uint8_t, 440> before{};
  game::scoreTable.record = before;
  for (int i = 1; i <= 10; ++i) game::SetScoreEntry(i, "Oud " + std::to_string(i), 110 - 10 * i);
  for (int i = 0; i < 40; ++i) game::scoreTable.record[400 + i] = uint8_t(0xC0 + i);
  before = game::scoreTable.record;
  std::string file(reinterpret_cast<const char*>(before.data()), before.size());
  WriteFile("raptoets.sco", file);

  // Each node's score, all different, many of them good enough for the table.
  constexpr int kNodes = 24;
  std::vector<int32_t> scores;
  for (int n = 0; n < kNodes; ++n) scores.push_back(5 + (n * 37) % 200);

  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int n = 0; n < kNodes; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(gate[1]);
      char c;
      while (read(gate[0], &c, 1) > 0) {}  // all start together when the gate closes
      bixo::platform::UseRealClock();
      game::scoreTable.PlayerName = "Node " + std::to_string(n);
      int code = testenv::RunUntilHalt([&] { game::EnterScore(scores[n]); });
      _exit(code == -1 ? 0 : 100 + code);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  struct Entry {
    std::string name;
    int32_t score;
  };
  std::vector<Entry> all;
  for (int i = 1; i <= 10; ++i) all.push_back({"Oud " + std::to_string(i), 110 - 10 * i});
  for (int n = 0; n < kNodes; ++n) all.push_back({"Node " + std::to_string(n), scores[n]});
  std::stable_sort(all.begin(), all.end(),
                   [](const Entry& a, const Entry& b) { return a.score > b.score; });

  std::string after = ReadFile("raptoets.sco");
  ASSERT_EQ(after.size(), 440u);
  std::memcpy(game::scoreTable.record.data(), after.data(), 440);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(game::ScoreValue(i), all[i - 1].score) << i;
    EXPECT_EQ(game::ScoreName(i), all[i - 1].name) << i;
  }
  EXPECT_EQ(after.substr(400), file.substr(400));
}

}  // namespace
}  // namespace gametest
