#pragma once
// RapToets' main program: title screen, the animated menu, the information screen, the
// count-down and the farewell.
#include <cstdint>

namespace game {

void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h);
void DrawDoubleBox(int32_t x, int32_t y, int32_t w, int32_t h);
void ShowTitleScreen();
void RunMenu();
void ShowInfo();
void CountDown();
void ShowFarewell();
// The menu: waits for an accepted key and acts on it until "4" ends the program.
[[noreturn]] void MenuLoop();
// The whole program after the door library's initialisation; ends through Halt.
[[noreturn]] void RunRapToets();

}  // namespace game
