// The top 10. Data model: scoreTable.record is the 440-byte ScoreRecord of raptoets.sco byte
// for byte -- entry i's name (length byte and 35 characters) at 36 * (i - 1), its score
// (32-bit little-endian) at 360 + 4 * (i - 1), and 40 spare bytes from 400 that are carried
// along untouched. The in-memory table is a working copy, loaded before every use.
#include "game/score_table.h"

#include <algorithm>
#include <cstring>

#include <bixo/platform/door_state.h>
#include <bixo/door/console/door_delay.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "game/game_texts.h"
#include "game/score_file.h"
#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>

namespace game {

using namespace bixo::door::console;

ScoreTableState scoreTable;
BIXO_DOOR_STATE_RESET(scoreTable, ResetScoreTable);

namespace {

constexpr size_t kNameField = kNameCapacity + 1;
constexpr size_t kShownNameWidth = 20;

size_t NameOffset(int entry) { return kNameField * size_t(entry - 1); }
size_t ScoreOffset(int entry) { return kScoresOffset + 4 * size_t(entry - 1); }

// Writes n blanks at (x, y).
void Blanks(uint8_t x, uint8_t y, size_t n) {
  DoorGotoXY(x, y);
  Write(std::string(n, ' '));
}

}  // namespace

// An empty table and no lock held (tests).
void ResetScoreTable() {
  if (scoreTable.lockFd >= 0) bixo::platform::CloseFile(scoreTable.lockFd);
  scoreTable = ScoreTableState{};
}

// The name of entry 1 to 10.
std::string ScoreName(int entry) {
  const uint8_t* field = &scoreTable.record[NameOffset(entry)];
  size_t n = std::min<size_t>(field[0], kNameCapacity);
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}

// The score of entry 1 to 10.
int32_t ScoreValue(int entry) {
  const uint8_t* p = &scoreTable.record[ScoreOffset(entry)];
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}

// Writes entry 1 to 10; the bytes behind a name become zeros.
void SetScoreEntry(int entry, std::string_view name, int32_t score) {
  uint8_t* field = &scoreTable.record[NameOffset(entry)];
  size_t n = std::min(name.size(), kNameCapacity);
  std::memset(field, 0, kNameField);
  field[0] = uint8_t(n);
  if (n) std::memcpy(field + 1, name.data(), n);
  uint8_t* p = &scoreTable.record[ScoreOffset(entry)];
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(score) >> (8 * i));
}

// Reads raptoets.sco, creating it from the in-memory table when missing. Reading alone (the
// top 10) needs no lock: the table is replaced whole, so a lock that another process keeps, or
// one that cannot be made, is logged and the table read without it (a missing one then shows
// the in-memory table, uncreated).
void LoadScoreTable() {
  std::string why;
  if (!TryLockScoreFile(why)) {
    bixo::door::session::WriteLog(why + "; the top 10 is read without the lock");
    ReadScoreRecord(scoreTable.record, false);
    return;
  }
  ReadScoreRecord(scoreTable.record);
  UnlockScoreFile();
}

// Enters score with PlayerName below every equal or higher one; the tenth falls out.
void InsertScore(int32_t score) {
  int position = 0;
  for (int k = 10; k >= 2 && position == 0; --k)
    if (ScoreValue(k) <= score && score <= ScoreValue(k - 1)) position = k;
  if (position == 0 && score >= ScoreValue(1)) position = 1;
  if (position == 0) return;
  auto& r = scoreTable.record;
  // Entries position..9 move down one place; the old tenth falls out.
  for (int e = 10; e > position; --e) {
    std::memcpy(&r[NameOffset(e)], &r[NameOffset(e - 1)], kNameField);
    std::memcpy(&r[ScoreOffset(e)], &r[ScoreOffset(e - 1)], 4);
  }
  SetScoreEntry(position, scoreTable.PlayerName, score);
}

// Writes the table to raptoets.sco.
void SaveScoreTable() {
  LockScoreFile();
  WriteScoreRecord(scoreTable.record);
  UnlockScoreFile();
}

// Load, insert and save with the table locked throughout.
bool EnterScore(int32_t score) {
  scoreTable.entering = true;
  LockScoreFile();
  LoadScoreTable();
  const auto before = scoreTable.record;
  InsertScore(score);
  SaveScoreTable();
  UnlockScoreFile();
  scoreTable.entering = false;
  return scoreTable.record != before;
}

// In the game's red, where the word file's problem is told.
void ShowScoreNotSaved() {
  const std::string_view text = Texts().scoreNotSaved;
  DoorTextBackground(0);
  DoorTextColor(12);
  DoorGotoXY(12, 11);
  Write(text);
  bixo::door::console::DoorDelay(kScoreNotSavedMs);
  Blanks(12, 11, text.size());
}

// The ten entries for two and a half seconds, then blanked again.
void ShowTopTen() {
  TopTenWidths drawn = DrawTopTen();
  bixo::door::console::DoorDelay(2500);
  BlankTopTen(drawn);
}

// The header and the ten entries in yellow.
TopTenWidths DrawTopTen() {
  DoorTextColor(14);
  DoorGotoXY(30, 6);
  Write(Texts().topTenHeading);
  DoorGotoXY(27, 7);
  Write(std::string(31, '\xC4'));
  TopTenWidths drawn{};
  for (int i = 1; i <= 10; ++i) {
    // Short names are padded for the display only; the table keeps them as stored. A name is
    // another caller's text: it is shown, never obeyed.
    std::string name = ScoreName(i);
    if (name.size() < kShownNameWidth) name.resize(kShownNameWidth, ' ');
    std::string score = std::to_string(ScoreValue(i));
    DoorGotoXY(28, uint8_t(8 + i));
    WriteStoredText(name);
    Write("     ");
    Write(score);
    drawn[i - 1] = name.size() + 5 + score.size();
  }
  return drawn;
}

// Every row as far as it was drawn, so a long name leaves nothing behind in the playfield.
void BlankTopTen(const TopTenWidths& drawn) {
  Blanks(30, 6, 31);
  Blanks(27, 7, 31);
  for (int i = 1; i <= 10; ++i) Blanks(28, uint8_t(8 + i), std::max<size_t>(31, drawn[i - 1]));
}

}  // namespace game
