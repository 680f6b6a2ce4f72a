// raptoets.dat from the input: the word list is counted and lines are read from it, as the game
// draws its words. A word is at most 25 characters, holds no line end or Ctrl-Z, reading past
// the last line gives an empty word, the same line reads the same every time, and the file is
// never changed.
#include <filesystem>

#include "door/core/library_state_internal.h"
#include "game/word_list.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  testenv::ResetDoor();
  const std::string dir = fuzz::Sandbox() + "prog/";
  std::filesystem::create_directory(dir);
  bixo::door::core::Lib.ProgramDir = dir;
  fuzz::WriteFile(dir + "raptoets.dat", file);
  int32_t lines = -1;
  FUZZ_CHECK(game::CountWordLines(lines), "cannot count");
  FUZZ_CHECK(lines >= 0 && size_t(lines) <= size + 1, std::to_string(lines));
  for (int32_t k = 1; k <= lines + 1 && k <= 64; ++k) {
    std::string w;
    FUZZ_CHECK(game::ReadWordLine(k, w), std::to_string(k));
    FUZZ_CHECK(w.size() <= game::kWordCapacity, fuzz::Visible(w));
    FUZZ_CHECK(w.find_first_of("\r\x1a") == std::string::npos, fuzz::Visible(w));
    if (k > lines) FUZZ_CHECK(w.empty(), fuzz::Visible(w));
    std::string again;
    FUZZ_CHECK(game::ReadWordLine(k, again) && again == w, fuzz::Visible(again));
  }
  if (lines >= 2)
    for (uint16_t r = 0; r <= uint16_t(std::min(lines - 2, 70)); ++r) {
      const int32_t c = game::ChosenLine(r);
      FUZZ_CHECK(c >= 2 && c <= lines - 1 + (lines == 2), std::to_string(c));
    }
  FUZZ_CHECK(fuzz::ReadFile(dir + "raptoets.dat") == file, "the word file changed");
  std::filesystem::remove_all(dir);
  testenv::ResetDoor();
  fuzz::CheckSandboxClean();
  return 0;
}
