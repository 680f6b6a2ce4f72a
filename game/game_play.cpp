// Placeholder bodies; the module's owner replaces this file.
#include "game/game_play.h"
#include <cstdlib>
#include <type_traits>

namespace game {
GameState gameState;
void PlayGame() {}
void PickWord() {}
void ShowLevelAndScore() {}
void ApplySpeedTable() {}
}  // namespace game
