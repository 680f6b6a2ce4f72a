#pragma once
// The top 10 in raptoets.sco: one 440-byte record, ten names (string[35]) then ten 32-bit
// scores, then 40 spare bytes carried along unchanged.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

constexpr size_t kScoreRecordSize = 440;
constexpr size_t kNameCapacity = 35;
constexpr size_t kScoresOffset = 360;
constexpr size_t kSpareOffset = 400;

struct ScoreTableState {
  std::array<uint8_t, kScoreRecordSize> record{};
  std::string PlayerName;
  int lockFd = -1;   // raptoets.lck while this node holds the table
  int lockDepth = 0;
  bool entering = false;  // a game's score is on its way into the table (EnterScore)
};

extern ScoreTableState scoreTable;
// Back to the empty table of a new run (tests).
void ResetScoreTable();

std::string ScoreName(int entry);     // 1..10
int32_t ScoreValue(int entry);
void SetScoreEntry(int entry, std::string_view name, int32_t score);
void LoadScoreTable();
void InsertScore(int32_t score);
void SaveScoreTable();
void ShowTopTen();
// Tells the caller, in the session's language, that the game's score could not be saved, for
// three seconds in the playfield (before the run-time error that ends the door).
void ShowScoreNotSaved();
constexpr uint16_t kScoreNotSavedMs = 3000;
// ShowTopTen's two halves: the table drawn (the width of each entry's row given back) and
// blanked again.
using TopTenWidths = std::array<size_t, 10>;
TopTenWidths DrawTopTen();
void BlankTopTen(const TopTenWidths& drawn);
// The whole entry of a finished game, with the table locked against the other nodes from the
// load to the save: LoadScoreTable, InsertScore(score) with PlayerName, SaveScoreTable. True
// when the table changed.
bool EnterScore(int32_t score);

}  // namespace game
