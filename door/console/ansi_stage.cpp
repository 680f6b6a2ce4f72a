// The ANSI stage: the last step of every byte of output. Outside an escape sequence it draws
// the byte through the local writer (pushing the line right first in AVATAR insert mode);
// inside one it collects parameters and carries out the command letters of a small table. The
// "[" is optional: ESC and a command letter act with the parameters left from before.
#include <array>

#include <bixo/door/console/screen_control.h>
#include "door/console/terminal_stages.h"
#include "platform/screen.h"
#include "door/console/screen_control_internal.h"

namespace bixo::door::console {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kNoMoreParams = kAnsiMaxParams + 1;  // index past the last kept parameter

// Parameter i (1..100).
uint8_t& P(int i) { return stages.AnsiParams[i]; }

// With no parameter given, parameter 1 becomes dflt.
int FirstParam(uint8_t dflt) {
  if (stages.AnsiParamIndex == 0) {
    stages.AnsiParamIndex = 1;
    P(1) = dflt;
  }
  return P(1);
}

// "[": a new parameter list, all zero.
void OpenBracket() {
  stages.AnsiParamIndex = 0;
  for (auto& p : stages.AnsiParams) p = 0;
}

// "H", "f": cursor to (parameter 2, parameter 1), zeros taken as 1.
void CursorPosition() {
  if (P(1) == 0) P(1) = 1;
  if (P(2) == 0) P(2) = 1;
  platform::GotoXY(P(2), P(1));
  stages.wrapAmbiguous = false;
}
// "A": up n rows, only while that stays below row 1.
void CursorUp() {
  int n = FirstParam(1);
  if (n < platform::WhereY()) platform::GotoXY(platform::WhereX(), platform::WhereY() - n);
}
// "B": down n rows (a move off the window does nothing).
void CursorDown() {
  int n = FirstParam(1);
  platform::GotoXY(platform::WhereX(), platform::WhereY() + n);
}
// "C": right n columns (a move off the window does nothing).
void CursorRight() {
  int n = FirstParam(1);
  platform::GotoXY(platform::WhereX() + n, platform::WhereY());
}
// "D": left n columns, only while that stays right of column 1.
void CursorLeft() {
  int n = FirstParam(1);
  if (n < platform::WhereX()) platform::GotoXY(platform::WhereX() - n, platform::WhereY());
}
// "J": only parameter 2 clears the window.
void EraseDisplay() {
  if (P(1) == 2) {
    platform::ClrScr();
    stages.wrapAmbiguous = false;
  }
}
// "K": clear to the end of the line, whatever the parameter.
void EraseLine() { platform::ClrEol(); }
// Rows of the current window (more inserted or deleted lines change nothing).
int WindowHeight() { return platform::screen.winBottom - platform::screen.winTop + 1; }
// "L": insert n blank lines at the cursor row.
void InsertLines() {
  int n = FirstParam(1);
  for (int i = 0; i < n && i < WindowHeight(); ++i) platform::InsLine();
}
// "M": delete n lines at the cursor row.
void DeleteLines() {
  int n = FirstParam(1);
  for (int i = 0; i < n && i < WindowHeight(); ++i) platform::DelLine();
}
// "s": remember the cursor.
void SaveCursor() {
  stages.AnsiSavedX = uint8_t(platform::WhereX());
  stages.AnsiSavedY = uint8_t(platform::WhereY());
}
// "u": back to the remembered cursor.
void RestoreCursor() {
  platform::GotoXY(stages.AnsiSavedX, stages.AnsiSavedY);
  stages.wrapAmbiguous = false;
}

// Select graphic rendition: the parameters in order, each changing TextAttr.
void GraphicRendition() {
  FirstParam(0);
  uint8_t before = screenControl.RemoteAttr;
  uint8_t a = platform::screen.TextAttr;
  int last = stages.AnsiParamIndex > kAnsiMaxParams ? kAnsiMaxParams : stages.AnsiParamIndex;
  for (int i = 1; i <= last; ++i) {
    int p = P(i);
    if (p == 0) a = 0x07;
    else if (p == 1) a |= 0x08;
    else if (p == 2 || p == 22) a &= ~0x08;
    else if (p == 4) a = (a & 0x70) | 0x01;
    else if (p == 5) a |= 0x80;
    else if (p == 7) a = 0x70;
    else if (p == 8) a = 0x00;
    else if (p == 24) a = (a & 0x70) | 0x07;
    else if (p == 25) a = (a & 0x70) | (before & 0x0F);
    else if (p == 27) a = 0x07;
    else if (p >= 30 && p <= 37) a = (a & 0xF8) | AnsiColorMap[p - 30];
    else if (p >= 40 && p <= 47) a = (a & 0x8F) | (AnsiColorMap[p - 40] << 4);
  }
  platform::screen.TextAttr = a;
  screenControl.RemoteAttr = a;
}

using Command = void (*)();

// The command letters; every other byte ends the sequence without an effect.
constexpr std::array<Command, 256> MakeCommands() {
  std::array<Command, 256> t{};
  t['H'] = CursorPosition;
  t['f'] = CursorPosition;
  t['A'] = CursorUp;
  t['B'] = CursorDown;
  t['C'] = CursorRight;
  t['D'] = CursorLeft;
  t['J'] = EraseDisplay;
  t['K'] = EraseLine;
  t['L'] = InsertLines;
  t['M'] = DeleteLines;
  t['m'] = GraphicRendition;
  t['s'] = SaveCursor;
  t['u'] = RestoreCursor;
  return t;
}
constexpr std::array<Command, 256> kCommands = MakeCommands();

// A digit of the current parameter; false when the value would pass 255.
bool AddDigit(uint8_t d) {
  if (stages.AnsiParamIndex == 0) stages.AnsiParamIndex = 1;
  if (stages.AnsiParamIndex > kAnsiMaxParams) return true;  // ignored, sequence goes on
  uint8_t& p = P(stages.AnsiParamIndex);
  if (p < 25 || (p == 25 && d < 6)) {
    p = uint8_t(p * 10 + d);
    return true;
  }
  return false;
}

// ";": on to the next parameter (those past the hundredth are ignored).
void NextParam() {
  if (stages.AnsiParamIndex == 0) stages.AnsiParamIndex = 1;
  if (stages.AnsiParamIndex < kNoMoreParams) ++stages.AnsiParamIndex;
}

// Bytes that insert mode does not push the line for.
bool Passive(uint8_t c) { return c == 7 || c == 8 || c == 9 || c == 10 || c == 13; }

}  // namespace

// One byte on the local screen: drawn, or a step of an ANSI sequence.
void AnsiStage(uint8_t c) {
  if (c == kEsc) {
    stages.AnsiEscape = true;
    return;
  }
  if (!stages.AnsiEscape) {
    if (stages.AvatarInsertMode && !Passive(c)) InsertBlankAtCursor();
    DrawLocal(c);
    return;
  }
  if (c == '[') {
    OpenBracket();
  } else if (c >= '0' && c <= '9') {
    if (!AddDigit(uint8_t(c - '0'))) stages.AnsiEscape = false;
  } else if (c == ';') {
    NextParam();
  } else {
    stages.AnsiEscape = false;
    if (Command cmd = kCommands[c]) cmd();
  }
}

}  // namespace bixo::door::console
