// Placeholder bodies; the module's owner replaces this file.
#include "game/score_table.h"
#include <cstdlib>
#include <type_traits>

namespace game {
ScoreTableState scoreTable;
std::string ScoreName(int entry) { return {}; }
int32_t ScoreValue(int entry) { return {}; }
void LoadScoreTable() {}
void InsertScore(int32_t score) {}
void SaveScoreTable() {}
void ShowTopTen() {}
}  // namespace game
