#pragma once
// Colours, cursor moves and clears for both screens: the local screen changes and the caller
// gets the shortest AVATAR or ANSI code for it (plain characters for a plain caller).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace door::console {

struct ScreenControlState {
  uint8_t RemoteAttr = 7;     // what the caller's terminal is known to have
  bool AlwaysClear = true;
  // Node messages are being shown: a clear inside one only clears.
  bool showingNodeMessages = false;
  // The hash of a message file that could not be deleted and has been shown once; 0: none.
  size_t shownUndeletable = 0;
};

extern ScreenControlState screenControl;
void ResetScreenControlState();

constexpr uint8_t AnsiColorMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void DoorTextColor(uint8_t c);
void DoorTextBackground(uint8_t c);
void DoorLowVideo();
void DoorHighVideo();
void SyncRemoteColor();
void DoorGotoXY(uint8_t x, uint8_t y);
void DoorClrScr();
void DoorClrEol();
void DoorRepeatChar(char c, uint8_t n);
void ShowNodeMessages();

// 8 header bytes, then the cells (character, attribute) of the area, row by row.
using SavedScreenArea = std::vector<uint8_t>;
SavedScreenArea SaveScreenArea(uint8_t x, uint8_t y, uint8_t width, uint8_t height);
void RestoreScreenArea(SavedScreenArea& block);

// Rows usable for text: 23 while the status line is shown, else 25.
int UsableRows();

}  // namespace door::console
