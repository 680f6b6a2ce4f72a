// The league's screens, in the title screen's playfield (columns 2 to 79, rows 6 to 18) in the
// top 10's yellow on black: a title, the column heads, a rule and ten rows of player, board and
// score, in the session's language (game_texts.h). Player and board names come from other
// boards: they are shown, never obeyed.
#include "game/league_screen.h"

#include <string>
#include <string_view>

#include <bixo/door/console/door_delay.h>
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "game/game_texts.h"
#include "game/league.h"
#include "game/score_table.h"

namespace game {

using namespace bixo::door::console;

namespace {

constexpr uint8_t kHintColumn = 2, kHintRow = 20;
constexpr uint8_t kNameColumn = 4, kBoardColumn = 31, kScoreColumn = 63;
constexpr size_t kNameWidth = 26, kBoardWidth = 30;
constexpr uint32_t kLocalMs = 2500, kLeagueMs = 5000, kKeyLookMs = 100;

// Writes text at (x, y).
void WriteAt(uint8_t x, uint8_t y, std::string_view text) {
  DoorGotoXY(x, y);
  Write(text);
}

// Another board's text at (x, y), cut or padded to width.
void StoredAt(uint8_t x, uint8_t y, std::string s, size_t width) {
  s.resize(width, ' ');
  DoorGotoXY(x, y);
  WriteStoredText(s);
}

// Waits ms like DoorDelay; true when the league's key (C in Dutch) is typed meanwhile. Any other
// key is put back for the menu, and the rest of the time is waited out.
bool WaitForLeagueKey(uint32_t ms) {
  for (uint32_t waited = 0; waited < ms; waited += kKeyLookMs) {
    if (DoorKeyPressed()) {
      uint8_t key = DoorReadKey();
      if (key != 0 && Texts().leagueKey.find(char(key)) != std::string_view::npos) return true;
      UnreadKey(key);
      DoorDelay(uint16_t(ms - waited));
      return false;
    }
    DoorDelay(uint16_t(kKeyLookMs));
  }
  return false;
}

}  // namespace

// The local table with the hint beside the menu.
void ShowTopTenWithLeague() {
  TakeInLeague();
  TopTenWidths drawn = DrawTopTen();
  WriteAt(kHintColumn, kHintRow, Texts().leagueHint);
  const bool wanted = WaitForLeagueKey(kLocalMs);
  BlankTopTen(drawn);
  WriteAt(kHintColumn, kHintRow, std::string(Texts().leagueHint.size(), ' '));
  if (wanted) ShowLeagueTopTen();
}

// Title, heads, rule and rows; the whole playfield inside the frame blanked afterwards.
void ShowLeagueTopTen() {
  std::vector<LeagueRow> rows = LeagueTopTen();
  DoorTextColor(14);
  DoorGotoXY(kNameColumn, 6);
  Write(Texts().leagueTitle);
  WriteStoredText(league.setting.league);
  WriteAt(kNameColumn, 7, Texts().leagueHeads[0]);
  WriteAt(kBoardColumn, 7, Texts().leagueHeads[1]);
  WriteAt(kScoreColumn, 7, Texts().leagueHeads[2]);
  WriteAt(3, 8, std::string(76, '\xC4'));
  for (size_t i = 0; i < rows.size(); ++i) {
    const uint8_t row = uint8_t(9 + i);
    StoredAt(kNameColumn, row, rows[i].name, kNameWidth);
    StoredAt(kBoardColumn, row, rows[i].board, kBoardWidth);
    WriteAt(kScoreColumn, row, std::to_string(rows[i].score));
  }
  DoorDelay(uint16_t(kLeagueMs));
  for (uint8_t row = 6; row <= 18; ++row) WriteAt(2, row, std::string(78, ' '));
}

}  // namespace game
