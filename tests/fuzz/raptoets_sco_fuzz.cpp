// raptoets.sco from the input (after a 4-byte score and a length-prefixed player name): the
// game loads the top 10, enters the score and saves it, the table locked throughout. A table
// that is read is written back whole: the spare bytes and the entries above the new one as
// they were, the new one in its place, the rest one place down, the tenth dropped; a file
// shorter than the table ends the game with a run-time error and stays as it was.
#include <cstring>
#include <filesystem>

#include "door/core/library_state_internal.h"
#include "game/score_file.h"
#include "game/score_table.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int32_t score = int32_t(uint32_t(in.U16()) | uint32_t(in.U16()) << 16);
  const std::string name = in.Take(in.Byte() % 40);
  const std::string file = in.Rest();
  fuzz::StartConsole(fuzz::Graphics::Ansi);
  game::ResetScoreTable();
  const std::string dir = fuzz::Sandbox() + "prog/";
  std::filesystem::create_directory(dir);
  bixo::door::core::Lib.ProgramDir = dir;
  fuzz::WriteFile(dir + "raptoets.dat", "WOORDEN\r\nEINDE\r\n");
  fuzz::WriteFile(dir + "raptoets.sco", file);
  game::scoreTable.PlayerName = name;
  const int code = testenv::RunUntilHalt([&] { game::EnterScore(score); });
  const std::string after = fuzz::ReadFile(dir + "raptoets.sco");
  FUZZ_CHECK(!game::ScoreFileLocked() || code >= 0, "still locked");
  if (file.size() < game::kScoreRecordSize) {
    FUZZ_CHECK(code > 0, std::to_string(code));
    FUZZ_CHECK(after == file, "a short table was replaced");
  } else {
    FUZZ_CHECK(code < 0, std::to_string(code));
    FUZZ_CHECK(after.size() == game::kScoreRecordSize, std::to_string(after.size()));
    FUZZ_CHECK(after.compare(game::kSpareOffset, 40, file, game::kSpareOffset, 40) == 0, "spare bytes changed");
    auto entry = [](const std::string& r, int e) {
      const size_t field = game::kNameCapacity + 1;
      return r.substr(field * size_t(e - 1), field) + r.substr(game::kScoresOffset + 4 * size_t(e - 1), 4);
    };
    int e = 1;
    while (e <= 10 && entry(after, e) == entry(file, e)) ++e;
    if (e <= 10) {
      // The new entry at e: its name (cut at 35) and score; the old ones from e on moved down.
      const std::string got = entry(after, e);
      const size_t n = std::min<size_t>(name.size(), game::kNameCapacity);
      FUZZ_CHECK(uint8_t(got[0]) == n && got.compare(1, n, name, 0, n) == 0, fuzz::Visible(got));
      int32_t s;
      std::memcpy(&s, got.data() + game::kNameCapacity + 1, 4);
      FUZZ_CHECK(s == score, std::to_string(s));
      for (int k = e + 1; k <= 10; ++k)
        FUZZ_CHECK(entry(after, k) == entry(file, k - 1), "entry " + std::to_string(k));
    }
  }
  game::ResetScoreTable();
  fuzz::StopConsole();
  std::filesystem::remove_all(dir);
  fuzz::CheckSandboxClean();
  return 0;
}
