// One game of RapToets. Data model: gameState holds the counters (Score, Level, StepDelay), the
// word on screen (CurrentWord, in upper case, drawn at WordColumn on WordRow) and CutCounter,
// which decides how much of a word at the left margin is cut at each step. The playfield is
// the inside of the title screen's double frame, columns 2 to 79 and rows 6 to 18.
#include "game/game_play.h"

#include <string_view>

#include <bixo/platform/door_state.h>
#include <bixo/door/console/door_delay.h>
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/ra_records.h>
#include "game/game_texts.h"
#include "game/league.h"
#include "game/score_table.h"
#include "game/word_list.h"
#include <bixo/platform/clock.h>

namespace game {

using namespace bixo::door::console;

GameState gameState;
BIXO_DOOR_STATE(gameState);

namespace {

struct SpeedRow {
  int32_t threshold;
  int32_t level;
  uint32_t stepDelay;
};

// Rows taken in this order; the last one whose threshold the score has reached wins.
constexpr SpeedRow SpeedTable[] = {
    {100, 2, 300},  {200, 3, 250},  {300, 4, 200},  {400, 5, 150},  {500, 6, 100},
    {600, 7, 75},   {700, 8, 65},   {800, 9, 55},   {900, 10, 45},  {1000, 11, 35},
    {1100, 12, 25}, {1200, 13, 15}, {1300, 14, 5},
};

constexpr uint8_t kFrameEdge = 186;  // the double frame's vertical edge

// The game-over banner, written at column 7 on rows 10 to 13.
constexpr std::string_view GameOverBanner[4] = {
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDC \xDC\xDB\xDB\xDB\xDB\xDB\xDC \xDC\xDB\xDB\xDB\xDB\xDB\xDB\xDC "
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDB     \xDC\xDB\xDB\xDB\xDB\xDB\xDC \xDB\xDB   \xDB\xDB "
    "\xDC\xDB\xDB\xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB\xDB\xDB\xDC",
    "\xDB\xDB  \xDC\xDC\xDC \xDB\xDB\xDC\xDC\xDC\xDB\xDB \xDB\xDB \xDB\xDB \xDB\xDB "
    "\xDB\xDB\xDC\xDC\xDC\xDC      \xDB\xDB   \xDB\xDB \xDB\xDB   \xDB\xDB "
    "\xDB\xDB\xDC\xDC\xDC\xDC  \xDB\xDB   \xDB\xDB",
    "\xDB\xDB   \xDB\xDB \xDB\xDB\xDF\xDF\xDF\xDB\xDB \xDB\xDB \xDB\xDB \xDB\xDB "
    "\xDB\xDB\xDF\xDF\xDF\xDF      \xDB\xDB   \xDB\xDB \xDB\xDB\xDC \xDC\xDB\xDB "
    "\xDB\xDB\xDF\xDF\xDF\xDF  \xDB\xDB\xDB\xDB\xDB\xDB ",
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDF \xDB\xDB   \xDB\xDB \xDB\xDB \xDB\xDB \xDB\xDB "
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDB     \xDF\xDB\xDB\xDB\xDB\xDB\xDF  \xDF\xDB\xDB\xDB\xDF  "
    "\xDF\xDB\xDB\xDB\xDB\xDB\xDB \xDB\xDB  \xDF\xDB\xDB",
};

// Lines a word file needs: the first and the last are never played, so a word between them.
constexpr int32_t kMinWordLines = 3;

// Upper case for a to z only; every other byte stays as it is.
uint8_t UpCase(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// Writes n blanks at (x, y).
void Blanks(uint8_t x, uint8_t y, size_t n) {
  DoorGotoXY(x, y);
  Write(std::string(n, ' '));
}

// Writes the score into the level/score box in yellow on blue.
void ShowScore() {
  DoorTextBackground(1);
  DoorTextColor(14);
  DoorGotoXY(64, 22);
  WriteNum(gameState.Score);
}

// Empties the word's row and puts the frame's two edges back.
void RestoreWordRow() {
  uint8_t row = uint8_t(gameState.WordRow);
  DoorGotoXY(1, row);
  DoorClrEol();
  DoorTextColor(12);
  DoorGotoXY(1, row);
  WriteChar(kFrameEdge);
  DoorGotoXY(80, row);
  WriteChar(kFrameEdge);
  DoorTextColor(11);
}

// The word at the margin loses its front: it becomes its part from position CutCounter on.
void CutAtMargin() {
  auto& g = gameState;
  uint32_t from = g.CutCounter;
  if (from > g.CurrentWord.size())
    g.CurrentWord.clear();
  else if (from > 1)
    g.CurrentWord.erase(0, from - 1);
  ++g.CutCounter;
}

// A key was waiting: it is compared with the front of the word.
PassOutcome TypeKey() {
  auto& g = gameState;
  uint8_t c = UpCase(DoorReadKey());
  if (!g.CurrentWord.empty() && uint8_t(g.CurrentWord[0]) == c) {
    g.CurrentWord.erase(0, 1);
    ++g.Score;
    ShowScore();
    DoorTextBackground(0);
    DoorTextColor(11);
  }
  if (!g.CurrentWord.empty() || g.WordColumn <= 2) return PassOutcome::Going;
  // Typed to the end before the margin: ten bonus points, counted up a tenth of a second apart.
  RestoreWordRow();
  for (int i = 0; i < 10; ++i) {
    ++g.Score;
    ShowScore();
    bixo::door::console::DoorDelay(100);
  }
  DoorTextBackground(0);
  DoorTextColor(11);
  return PassOutcome::WordDone;
}

// No key was waiting: the word is drawn one column further left.
PassOutcome Step() {
  auto& g = gameState;
  uint8_t row = uint8_t(g.WordRow);
  DoorGotoXY(uint8_t(g.WordColumn), row);
  Write(g.CurrentWord);
  DoorClrEol();
  DoorGotoXY(80, row);
  DoorTextColor(12);
  WriteChar(kFrameEdge);
  bixo::door::console::DoorDelay(uint16_t(g.StepDelay));
  --g.WordColumn;
  DoorTextColor(11);
  if (g.WordColumn <= 2) {
    g.WordColumn = 2;
    CutAtMargin();
  }
  return g.CurrentWord.empty() ? PassOutcome::GameOver : PassOutcome::Going;
}

}  // namespace

// Back to the state of a new run.
void ResetGameState() { gameState = GameState{}; }

// Seeds the generator from the whole time of day, counted in hundredths since midnight. (With
// hours, minutes, seconds and hundredths packed into bytes, picks made a fixed number of ticks
// apart, as the game's waits make them, fell on a few lines far more often than on others.)
void Randomize() {
  bixo::platform::DateTime t = bixo::platform::Now();
  gameState.RandSeed =
      ((uint32_t(t.hour) * 60 + uint32_t(t.minute)) * 60 + uint32_t(t.second)) * 100 +
      uint32_t(t.hundredths);
}

// The next number of the linear congruential generator, scaled to 0..range-1.
uint16_t Random(uint16_t range) {
  gameState.RandSeed = gameState.RandSeed * 134775813u + 1;
  return uint16_t((uint64_t(gameState.RandSeed) * range) >> 32);
}

// Sets Level and StepDelay from the score (the last row reached wins).
void ApplySpeedTable() {
  auto& g = gameState;
  if (g.Score == 0) {
    g.Level = 1;
    g.StepDelay = 350;
  }
  for (const SpeedRow& row : SpeedTable) {
    if (row.threshold <= g.Score) {
      g.Level = row.level;
      g.StepDelay = row.stepDelay;
    }
  }
}

// Writes Level and Score into the level/score box.
void ShowLevelAndScore() {
  DoorTextBackground(1);
  DoorTextColor(14);
  Blanks(64, 21, 3);
  Blanks(64, 22, 5);
  DoorGotoXY(64, 21);
  WriteNum(gameState.Level);
  DoorGotoXY(64, 22);
  WriteNum(gameState.Score);
  DoorTextBackground(0);
  DoorTextColor(11);
}

// True when the word file gives words: readable, three lines or more.
bool WordFileUsable() {
  int32_t n = 0;
  return CountWordLines(n) && n >= kMinWordLines;
}

// The message for a word file without words, for three seconds.
void ShowWordFileProblem() {
  const auto& lines = Texts().noWords;
  DoorTextBackground(0);
  DoorTextColor(12);
  DoorGotoXY(12, 11);
  Write(lines[0]);
  DoorGotoXY(12, 13);
  Write(lines[1]);
  bixo::door::console::DoorDelay(3000);
  Blanks(12, 11, lines[0].size());
  Blanks(12, 13, lines[1].size());
  DoorTextColor(11);
}

// Counts the lines, draws one of lines 2 to n - 1 (of a list longer than the 16-bit draw
// reaches, only its first lines: the log says so) and a row, and reads the word. The margin
// cut starts again with every word.
bool PickWord() {
  auto& g = gameState;
  g.CurrentWord.clear();
  int32_t n = 0;
  if (!CountWordLines(n) || n < kMinWordLines) return false;
  NoteLinesBeyondTheDraw(n);
  g.WordColumn = 79;
  g.CutCounter = 0;
  Randomize();
  int32_t line = ChosenLine(Random(uint16_t(n - 1)));
  g.WordRow = 6 + Random(12);
  std::string word;
  if (!ReadWordLine(line, word)) return false;
  for (char& ch : word) ch = char(UpCase(uint8_t(ch)));
  g.CurrentWord = word;
  return true;
}

// The word comes in from the right edge, one more letter per step.
void SlideIn() {
  auto& g = gameState;
  std::string_view word = g.CurrentWord;
  for (size_t i = 1; i <= word.size(); ++i) {
    DoorGotoXY(uint8_t(g.WordColumn), uint8_t(g.WordRow));
    Write(word.substr(0, i));
    bixo::door::console::DoorDelay(uint16_t(g.StepDelay));
    --g.WordColumn;
  }
}

// One pass: a waiting key is typed, else the word steps left.
PassOutcome RunPass() { return DoorKeyPressed() ? TypeKey() : Step(); }

// Clears the row, shows the banner, and enters the score in the top 10.
void GameOver() {
  RestoreWordRow();
  for (int i = 0; i < 4; ++i) {
    DoorGotoXY(7, uint8_t(10 + i));
    Write(GameOverBanner[i]);
  }
  bixo::door::console::DoorDelay(2500);
  for (int i = 0; i < 4; ++i) Blanks(7, uint8_t(10 + i), GameOverBanner[i].size());
  scoreTable.PlayerName = bixo::door::core::ExitInfo().UserName();
  if (EnterScore(gameState.Score)) LeagueTableChanged();
}

// Word after word until one reaches the margin and is cut to nothing.
void PlayGame() {
  bool firstWord = true;
  for (;;) {
    ApplySpeedTable();
    ShowLevelAndScore();
    if (!PickWord()) {
      // The word file went away or shrank: nothing to play; a score already made still counts.
      ShowWordFileProblem();
      if (!firstWord) GameOver();
      return;
    }
    firstWord = false;
    SlideIn();
    PassOutcome outcome;
    do outcome = RunPass();
    while (outcome == PassOutcome::Going);
    if (outcome == PassOutcome::GameOver) {
      GameOver();
      return;
    }
  }
}

}  // namespace game
