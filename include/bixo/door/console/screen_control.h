#pragma once
// Colours, cursor moves and clears for both screens: the local screen changes and the caller
// gets the shortest AVATAR or ANSI code for it (plain characters for a plain caller).
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bixo::door::console {

// The text colour, one of the 16 PC colours (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8 dark grey, ... 14 yellow, 15 white); 16 and above blink.
void DoorTextColor(uint8_t c);
// The background colour, one of the PC colours 0..7.
void DoorTextBackground(uint8_t c);
// The text colour's bright half off (14 yellow becomes 6 brown).
void DoorLowVideo();
// The text colour's bright half on.
void DoorHighVideo();
// Brings the caller's terminal to the current colours with the fewest codes.
void SyncRemoteColor();
// Moves the cursor to column x, row y (from 1, 1) on both screens, kept within the usable rows.
void DoorGotoXY(uint8_t x, uint8_t y);
// Clears both screens (the status line stays), then shows the node messages waiting.
void DoorClrScr();
// Clears from the cursor to the end of its row on both screens.
void DoorClrEol();
// Writes n copies of c; an AVATAR caller gets the repeat code.
void DoorRepeatChar(char c, uint8_t n);
// Shows this node's waiting message file (NODE<n>.RA), deletes it and clears the screen again.
void ShowNodeMessages();

// 8 header bytes, then the cells (character, attribute) of the area, row by row.
using SavedScreenArea = std::vector<uint8_t>;
// The cells of the area (x, y, width, height) of the local screen, with the cursor and colours.
SavedScreenArea SaveScreenArea(uint8_t x, uint8_t y, uint8_t width, uint8_t height);
// Puts a saved area back on the local screen (a damaged block is left alone).
void RestoreScreenArea(SavedScreenArea& block);
// Draws a saved area again on both screens where the local screen now differs from it (rows
// of the text window only; the block is kept), and puts its cursor and colour back.
void RepaintScreenArea(const SavedScreenArea& block);

// Rows usable for text: 23 while the status line is shown, else 25.
int UsableRows();

}  // namespace bixo::door::console
