// RapToets' main program: the start, the title screen drawn once per run, the menu whose four
// items cycle through the colours every half second, the information screen, the count-down
// and the farewell. Everything is drawn into the title screen's frames: the playfield (columns
// 1 to 80, rows 5 to 19), the title bar (rows 1 to 3) and the level/score box (columns 55 to
// 76, rows 20 to 23); the menu stands on row 21.
#include "game/program_flow.h"

#include <string_view>

#include <bixo/door/console/door_delay.h>
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/session/door_lifecycle.h>
#include <bixo/door/sysop/status_line.h>
#include "game/game_files.h"
#include "game/game_language.h"
#include "game/game_play.h"
#include "game/game_texts.h"
#include "game/league.h"
#include "game/league_screen.h"
#include "game/score_table.h"
#include <bixo/platform/exit.h>

namespace game {

using namespace bixo::door::console;

namespace {

// The characters of a frame: corners, horizontal and vertical line.
struct FrameChars {
  uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

constexpr FrameChars kSingle = {218, 196, 191, 179, 192, 217};
constexpr FrameChars kDouble = {201, 205, 187, 186, 200, 188};

// Every key the menu takes: digits, letters in both cases, the space and Escape.
constexpr std::string_view MenuKeys =
    "1234AabBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVxwWXyYzZ567890 \x1B";

// The menu items' columns on row 21; their texts are the language's.
constexpr uint8_t kMenuColumns[4] = {2, 18, 31, 41};

// Where the information screen's lines stand: rows 8 to 13 at column 12, the last at (25, 15).
struct InfoPlace {
  uint8_t column, row;
};

constexpr InfoPlace kInfoPlaces[7] = {{12, 8},  {12, 9},  {12, 10}, {12, 11},
                                      {12, 12}, {12, 13}, {25, 15}};

// The count-down digits 3, 2 and 1, six rows of twelve characters each.
constexpr std::string_view kDigits[3][6] = {
    {" \xDC\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDC  ", "\xDB\xDB\xDF   \xDF\xDB\xDB\xDB\xDB ",
     "    \xDC\xDC\xDC\xDB\xDB\xDB\xDF ", "    \xDF\xDF\xDF\xDB\xDB\xDB\xDC ",
     "\xDB\xDB\xDC   \xDC\xDB\xDB\xDB\xDB ", " \xDF\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDF  "},
    {" \xDC\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDC  ",
     "\xDB\xDB\xDB\xDF\xDF\xDF\xDB\xDB\xDB\xDB\xDB ",
     "    \xDC\xDB\xDB\xDB\xDB\xDF  ", "  \xDC\xDB\xDB\xDB\xDB\xDF    ",
     "\xDC\xDB\xDB\xDB\xDB\xDB\xDC\xDC\xDC\xDC\xDC ",
     "\xDF\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDF "},
    {"    \xDC\xDB\xDB\xDC    ", "  \xDC\xDB\xDB\xDB\xDB\xDB    ", "  \xDF\xDF\xDB\xDB\xDB\xDB    ",
     "    \xDB\xDB\xDB\xDB    ", "   \xDC\xDB\xDB\xDB\xDB\xDC   ",
     "  \xDF\xDB\xDB\xDB\xDB\xDB\xDB\xDF  "},
};

// Upper case for a to z only.
uint8_t UpCase(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// Writes c n times, one character at a time.
void Repeat(uint8_t c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) WriteChar(c);
}

// A frame with its inside blanked, in the current colours (see DrawBox).
void DrawFrame(int32_t x, int32_t y, int32_t w, int32_t h, const FrameChars& f) {
  DoorGotoXY(uint8_t(x), uint8_t(y));
  WriteChar(f.topLeft);
  Repeat(f.horizontal, w);
  WriteChar(f.topRight);
  for (int32_t r = y + 1; r <= y + h; ++r) {
    DoorGotoXY(uint8_t(x), uint8_t(r));
    WriteChar(f.vertical);
    DoorGotoXY(uint8_t(x + 1), uint8_t(r));
    Repeat(' ', w);
    WriteChar(f.vertical);
  }
  DoorGotoXY(uint8_t(x), uint8_t(y + h));
  WriteChar(f.bottomLeft);
  Repeat(f.horizontal, w);
  WriteChar(f.bottomRight);
}

// Writes text at (x, y).
void WriteAt(uint8_t x, uint8_t y, std::string_view text) {
  DoorGotoXY(x, y);
  Write(text);
}

// The league's key and what it shows, under the playfield where the local top 10 puts it, in
// the top 10's yellow on black.
void ShowLeagueHint() {
  DoorTextBackground(0);
  DoorTextColor(14);
  WriteAt(2, 20, Texts().leagueHint);
}

}  // namespace

// Runs the menu and the chosen item, again and again; "4" ends the program. With a league the
// league's key (C, L in English) shows its top 10 from the menu too, and its hint stands under
// the playfield all the while, so a caller has time to read it.
void MenuLoop() {
  for (;;) {
    if (LeagueActive()) ShowLeagueHint();
    RunMenu();
    uint8_t key = UpCase(DoorReadKeyFrom(MenuKeys));
    if (LeagueActive() && Texts().leagueKey.find(char(key)) != std::string_view::npos) {
      TakeInLeague();
      ShowLeagueTopTen();
      continue;
    }
    switch (key) {
      case '1':
        if (!WordFileUsable()) {
          ShowWordFileProblem();
          break;
        }
        CountDown();
        PlayGame();
        gameState.Level = 1;
        gameState.Score = 0;
        break;
      case '2':
        LoadScoreTable();
        if (LeagueActive()) ShowTopTenWithLeague();
        else ShowTopTen();
        break;
      case '3':
        ShowInfo();
        break;
      case '4':
        ShowFarewell();
        bixo::platform::Halt(0);
      default:
        break;
    }
  }
}

// A single-line frame at (x, y), w columns inside, h rows from top to bottom edge.
void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h) { DrawFrame(x, y, w, h, kSingle); }

// The same frame in double lines.
void DrawDoubleBox(int32_t x, int32_t y, int32_t w, int32_t h) {
  DrawFrame(x, y, w, h, kDouble);
}

// The three frames and their texts, drawn once per run.
void ShowTitleScreen() {
  DoorClrScr();
  DoorTextBackground(0);
  DoorTextColor(12);
  DrawDoubleBox(1, 5, 78, 14);
  DoorTextBackground(7);
  DoorTextColor(10);
  DrawBox(1, 1, 78, 2);
  DoorTextColor(14);
  WriteAt(10, 2, Texts().title);
  DoorTextColor(15);
  DoorTextBackground(1);
  DrawBox(55, 20, 20, 3);
  WriteAt(56, 21, Texts().levelLabel);
  WriteAt(56, 22, Texts().scoreLabel);
  DoorTextBackground(0);
}

// Cycles the menu's colours every half second until a key waits (the key stays unread).
void RunMenu() {
  int32_t c = 1;
  for (;;) {
    const auto& items = Texts().menu;
    DoorTextColor(uint8_t(c));
    WriteAt(kMenuColumns[0], 21, items[0]);
    for (int k = 1; k <= 3; ++k) {
      int32_t colour = c + k < 15 ? c + k : c + k - 14;
      DoorTextColor(uint8_t(colour));
      WriteAt(kMenuColumns[k], 21, items[k]);
    }
    bixo::door::console::DoorDelay(500);
    if (++c == 16) c = 1;
    if (DoorKeyPressed()) return;
  }
}

// The information text for five seconds.
void ShowInfo() {
  const auto& lines = Texts().info;
  DoorTextColor(10);
  for (int i = 0; i < 7; ++i) WriteAt(kInfoPlaces[i].column, kInfoPlaces[i].row, lines[i]);
  bixo::door::console::DoorDelay(5000);
  for (int i = 0; i < 7; ++i)
    WriteAt(kInfoPlaces[i].column, kInfoPlaces[i].row, std::string(lines[i].size(), ' '));
}

// The digits 3, 2 and 1, a second each.
void CountDown() {
  DoorTextColor(4);
  for (const auto& digit : kDigits) {
    for (int i = 0; i < 6; ++i) WriteAt(35, uint8_t(9 + i), digit[i]);
    bixo::door::console::DoorDelay(1000);
  }
  for (int i = 0; i < 6; ++i) WriteAt(35, uint8_t(9 + i), std::string(12, ' '));
}

// Clears the screen and waits a moment before the end.
void ShowFarewell() {
  DoorTextBackground(0);
  DoorClrScr();
  DoorTextColor(10);
  bixo::door::console::DoorDelay(1500);
}

// The program: start the door, its language, lock the status line, title screen, menu.
void RunRapToets() {
  // A drop-file session logs where the score table lives, the one directory made writable.
  bixo::door::core::SetDataDir(ScoreDir());
  bixo::door::session::DoorStart();
  SelectGameLanguage();
  StartLeague();
  bixo::door::sysop::DrawStatusLine(1);
  bixo::door::core::LockStatusLine(true);
  ShowTitleScreen();
  gameState.Level = 1;
  gameState.Score = 0;
  MenuLoop();
}

}  // namespace game
