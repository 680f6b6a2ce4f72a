#pragma once
// The top 10 in raptoets.sco: one 440-byte record, ten names (string[35]) then ten 32-bit
// scores, then 40 spare bytes carried along unchanged.
#include <array>
#include <cstdint>
#include <string>

namespace game {

struct ScoreTableState {
  std::array<uint8_t, 440> record{};
  std::string PlayerName;
};

extern ScoreTableState scoreTable;

std::string ScoreName(int entry);     // 1..10
int32_t ScoreValue(int entry);
void LoadScoreTable();
void InsertScore(int32_t score);
void SaveScoreTable();
void ShowTopTen();

}  // namespace game
