#pragma once
// The game's tests: a clean door library on the fake clock, a temporary program directory
// holding the word file that a test writes, and a local door session that is started, so that
// every DoorDelay polls the keys and waits tick by tick. While the game waits, the test's
// `onWait` runs (as a flush hook: the moment the door hands the screen to the sysop) -- there a
// test looks at the screen or types keys at a chosen moment, as a caller would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace gametest {

// Runs before every wait of the door while a test has set it.
extern std::function<void()> onWait;

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes raptoets.dat in the program directory byte for byte.
  void WriteWordFile(std::string_view bytes);
  // A word file of a header line, the words (CR LF each) and an end line.
  void WriteWords(std::initializer_list<std::string_view> words);
  // Makes onWait run at every wait (again, after a test resets the door itself).
  static void WatchWaits();
  std::string PathOf(std::string_view name) const { return dir + "/" + std::string(name); }
  std::string ReadFile(std::string_view name) const;
  void WriteFile(std::string_view name, std::string_view bytes) const;

  std::string dir;
};

// Text of screen row `row` (1-based), columns from..to (1-based, inclusive).
std::string RowText(int row, int from = 1, int to = 80);
// Character and attribute at (column, row), 1-based.
uint8_t CharAt(int col, int row);
uint8_t AttrAt(int col, int row);
// Types keys at the local keyboard (BIOS codes).
void Type(std::string_view keys);
// A row of a block picture from a drawing: '.' a blank, '_' the lower half block, '#' the full
// block, '^' the upper half block (CP437 20h, DCh, DBh, DFh).
std::string Blocks(std::string_view drawing);

}  // namespace gametest
