// The game tests' fixture: temporary program directory, started local session, wait hook.
#include "tests/game/game_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "game/game_play.h"
#include "game/game_texts.h"
#include "game/score_table.h"
#include "game/word_list.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_env.h"

namespace gametest {

// Sets up and tears down the state a game test plays in, and gives the test its view of screen and
// files. SetUp resets the door before registering the wait hook and filling in the session; during
// play that hook calls the test's callback, which reads cells or scripts keys. The callback is
// global, so both SetUp and TearDown clear it.
std::function<void()> onWait;

namespace {
// The hook stays registered while no callback is set, and calling an empty std::function would
// throw.
void RunOnWait() {
  if (onWait) onWait();
}
}  // namespace

void GameTest::SetUp() {
  testenv::ResetDoor();  // the game's own state too: it is on the library's list
  onWait = nullptr;
  WatchWaits();
  dir = testenv::MakeTempDir("raptoets-game-");
  auto& lib = bixo::door::core::Lib;
  lib.ProgramDir = dir + "/";
  // A local caller with time enough for the longest test game.
  lib.DoorStarted = true;
  lib.LocalMode = true;
  auto& ei = bixo::door::core::WritableExitInfo();
  ei.SetTimeLeft(600);
  ei.SetStr(bixo::door::core::exitinfo::UserName, "Jan Jansen");
}

void GameTest::WatchWaits() { bixo::platform::AddFlushHook(&RunOnWait); }

void GameTest::TearDown() {
  // Cleared before the reset: a test's lambda captures its locals by reference, and those are gone
  // by now.
  onWait = nullptr;
  testenv::ResetDoor();  // lets the score table's lock go with the rest
  std::error_code ec;
  // With the error code, a failed removal neither throws nor fails the test.
  std::filesystem::remove_all(dir, ec);
}

void GameTest::WriteWordFile(std::string_view bytes) { WriteFile("raptoets.dat", bytes); }

// The game never plays the first and last line, so {"kat"} makes three lines with "kat" the only
// word drawn.
void GameTest::WriteWords(std::initializer_list<std::string_view> words) {
  std::string s = "WOORDEN\r\n";
  for (auto w : words) s += std::string(w) + "\r\n";
  s += "EINDE\r\n";
  WriteWordFile(s);
}

// A missing file reads as "", just like an empty one.
std::string GameTest::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void GameTest::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Cells count from 0: RowText(21, 64, 66) reads cells 63 to 65 of row 20.
std::string RowText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(char(bixo::platform::CellAt(c - 1, row - 1).ch));
  return s;
}

uint8_t CharAt(int col, int row) { return bixo::platform::CellAt(col - 1, row - 1).ch; }
uint8_t AttrAt(int col, int row) { return bixo::platform::CellAt(col - 1, row - 1).attr; }

void Type(std::string_view keys) { bixo::platform::ScriptKeys(keys); }

std::string Blocks(std::string_view drawing) {
  std::string out;
  // One byte per character keeps widths equal: "_#^." becomes DC DB DF 20.
  for (char c : drawing) out += c == '_' ? '\xDC' : c == '#' ? '\xDB' : c == '^' ? '\xDF' : ' ';
  return out;
}

}  // namespace gametest
