// Placeholder bodies; the module's owner replaces this file.
#include "game/program_flow.h"
#include <cstdlib>
#include <type_traits>

namespace game {
void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h) {}
void DrawDoubleBox(int32_t x, int32_t y, int32_t w, int32_t h) {}
void ShowTitleScreen() {}
void RunMenu() {}
void ShowInfo() {}
void CountDown() {}
void ShowFarewell() {}
[[noreturn]] void RunRapToets() { std::abort(); }
}  // namespace game
