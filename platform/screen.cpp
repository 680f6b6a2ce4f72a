// Placeholder bodies; the module's owner replaces this file.
#include "platform/screen.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
ScreenState screen;
void ResetScreen() {}
void SetWindow(int left, int top, int right, int bottom) {}
void GotoXY(int x, int y) {}
int WhereX() { return {}; }
int WhereY() { return {}; }
void ConsoleWrite(uint8_t c) {}
void ConsoleWrite(std::string_view s) {}
void ClrScr() {}
void ClrEol() {}
void InsLine() {}
void DelLine() {}
void ScrollUp() {}
Cell& CellAt(int col, int row) { static std::remove_reference_t<Cell&> v; return v; }
void Beep() {}
void NoSound() {}
std::string ScreenText(int firstRow, int lastRow) { return {}; }
}  // namespace platform
