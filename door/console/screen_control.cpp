// Placeholder bodies; the module's owner replaces this file.
#include "door/console/screen_control.h"
#include <cstdlib>
#include <type_traits>

namespace door::console {
ScreenControlState screenControl;
void ResetScreenControlState() {}
void DoorTextColor(uint8_t c) {}
void DoorTextBackground(uint8_t c) {}
void DoorLowVideo() {}
void DoorHighVideo() {}
void SyncRemoteColor() {}
void DoorGotoXY(uint8_t x, uint8_t y) {}
void DoorClrScr() {}
void DoorClrEol() {}
void DoorRepeatChar(char c, uint8_t n) {}
void ShowNodeMessages() {}
SavedScreenArea SaveScreenArea(uint8_t x, uint8_t y, uint8_t width, uint8_t height) { return {}; }
void RestoreScreenArea(SavedScreenArea& block) {}
int UsableRows() { return {}; }
}  // namespace door::console
