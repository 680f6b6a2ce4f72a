#pragma once
// One game: words slide in from the right and move left; typed letters score.
// The game's counters live in one record. CutCounter starts again for every word, so a word at
// the margin is cut the same way in every game of a run: whole for two steps, then 1, 2, 3 ...
// letters off its front, and the player can still type it meanwhile.
#include <cstdint>
#include <string>

namespace game {

struct GameState {
  int32_t Score = 0;
  int32_t Level = 1;
  uint32_t StepDelay = 350;
  std::string CurrentWord;
  int32_t WordColumn = 79;
  int32_t WordRow = 6;
  uint32_t CutCounter = 0;   // margin steps of the current word
  uint32_t RandSeed = 0;     // reseeded from the time of day for every word
};

extern GameState gameState;
// Back to the start of a run (tests).
void ResetGameState();

// What one pass of the move-and-type loop left behind.
enum class PassOutcome { Going, WordDone, GameOver };

void PlayGame();
// Picks the next word from raptoets.dat; false when the file is missing, unreadable or has
// fewer than two lines (then CurrentWord is empty).
bool PickWord();
void ShowLevelAndScore();
void ApplySpeedTable();
// Writes the word in growing parts at the right edge, one step each.
void SlideIn();
// One pass: a waiting key is typed against the word, otherwise the word takes a step.
PassOutcome RunPass();
// The banner, then the score goes into the top 10.
void GameOver();

// True when raptoets.dat can be read and has at least two lines.
bool WordFileUsable();
// Tells the player in the playfield that there are no words, waits, and blanks it again.
void ShowWordFileProblem();

// The random generator: reseeded from the time of day, Random(range) is uniform in 0..range-1
// (0 for a range of 0).
void Randomize();
uint16_t Random(uint16_t range);

}  // namespace game
