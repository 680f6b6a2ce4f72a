#pragma once
// One game: words slide in from the right and move left; typed letters score.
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
  uint32_t CutCounter = 0;   // never reset during a run
};

extern GameState gameState;

void PlayGame();
void PickWord();
void ShowLevelAndScore();
void ApplySpeedTable();

}  // namespace game
