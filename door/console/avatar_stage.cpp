// The AVATAR stage: collects AVATAR commands byte by byte in AvatarSeq, carries each complete
// command out on the local screen and sends it on to the caller whole. Which second byte of a
// ^V command is what, how long the command is and what it does locally come from one table;
// a ^V followed by a byte that no command starts with goes on as ordinary text.
#include <string_view>

#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/console/terminal_stages.h"
#include "door/link/fossil.h"
#include "platform/screen.h"
#include "door/console/output_channel_internal.h"
#include "door/console/screen_control_internal.h"

namespace bixo::door::console {

namespace {

constexpr uint8_t kCtrlL = 0x0C, kCtrlV = 0x16, kCtrlY = 0x19;
// A repeat pattern may hold one further repeat pattern; deeper ones are dropped, so a file of
// nested patterns cannot make the door write for hours. Nor can one level: all that an
// outermost pattern writes, its nested pattern's writes included, is at most what the same
// pattern could write 255 times without nesting.
constexpr int kMaxRepeatNesting = 2;
constexpr size_t kMaxRepeatCount = 255;

using Seq = std::string_view;
using AvatarAction = void (*)(Seq s);

// Byte i of the command.
uint8_t B(Seq s, size_t i) { return uint8_t(s[i]); }

// ^V ^A a: attribute a without blink.
void SetAttr(Seq s) {
  platform::screen.TextAttr = B(s, 2) & 0x7F;
  screenControl.RemoteAttr = platform::screen.TextAttr;
}
// ^V ^B: blink on.
void BlinkOn(Seq) {
  platform::screen.TextAttr |= 0x80;
  screenControl.RemoteAttr = platform::screen.TextAttr;
}
// ^V ^C, ^V ^D, ^V ^E, ^V ^F: one step up, down, left, right (not off the window).
void CursorUp(Seq) { platform::GotoXY(platform::WhereX(), platform::WhereY() - 1); }
void CursorDown(Seq) { platform::GotoXY(platform::WhereX(), platform::WhereY() + 1); }
void CursorLeft(Seq) { platform::GotoXY(platform::WhereX() - 1, platform::WhereY()); }
void CursorRight(Seq) { platform::GotoXY(platform::WhereX() + 1, platform::WhereY()); }
// ^V ^G: clear to the end of the line.
void ClearEol(Seq) { platform::ClrEol(); }
// ^V ^H row column: cursor to the position.
void CursorTo(Seq s) {
  platform::GotoXY(B(s, 3), B(s, 2));
  stages.wrapAmbiguous = false;
}
// ^V ^I: insert mode on.
void InsertOn(Seq) { stages.AvatarInsertMode = true; }

// ^V ^J / ^V ^K n top left bottom right: scrolls (or with n = 0 clears) a rectangle.
void ScrollArea(Seq s) {
  bool up = B(s, 1) == 0x0A;
  int n = B(s, 2);
  int top = B(s, 3), left = B(s, 4), bottom = B(s, 5), right = B(s, 6);
  auto fix = [](int v, int max) { return v == 0 ? 1 : (v > max ? max : v); };
  left = fix(left, platform::kScreenCols);
  right = fix(right, platform::kScreenCols);
  top = fix(top, UsableRows());
  bottom = fix(bottom, UsableRows());
  if (left > right || top > bottom) return;  // no such rectangle: nothing to scroll

  platform::ScreenState& sc = platform::screen;
  int wl = sc.winLeft, wt = sc.winTop, wr = sc.winRight, wb = sc.winBottom;
  int cx = sc.cursorX, cy = sc.cursorY;
  platform::SetWindow(left, top, right, bottom);
  int height = bottom - top + 1;
  if (n == 0) {
    platform::ClrScr();
  } else if (up) {
    platform::GotoXY(1, height);
    for (int i = 0; i < n && i <= height; ++i) platform::ConsoleWrite('\n');
  } else {
    platform::GotoXY(1, 1);
    for (int i = 0; i < n && i <= height; ++i) platform::InsLine();
  }
  platform::SetWindow(wl, wt, wr, wb);
  sc.cursorX = cx;
  sc.cursorY = cy;
}

// ^V ^L a rows columns: blanks in attribute a (blink bit dropped).
void ClearArea(Seq s) {
  uint8_t a = B(s, 2) & 0x7F;
  platform::screen.TextAttr = a;
  screenControl.RemoteAttr = a;
  FillAreaAtCursor(a, ' ', B(s, 3), B(s, 4));
}

// ^V ^M a ch rows columns.
void FillArea(Seq s) {
  uint8_t a = B(s, 2);
  platform::screen.TextAttr = a;
  screenControl.RemoteAttr = a;
  FillAreaAtCursor(a, B(s, 3), B(s, 4), B(s, 5));
}

// ^V ^N: delete the character under the cursor.
void DeleteChar(Seq) { DeleteCharAtCursor(); }

struct AvatarCommand {
  uint8_t length;        // bytes of the whole command; 0: no command
  AvatarAction action;
};

// Indexed by the byte after ^V. ^V ^Y (repeat pattern) has its length in the data.
constexpr AvatarCommand kCommands[0x1A] = {
    {0, nullptr},      {3, SetAttr},     {2, BlinkOn},    {2, CursorUp},   {2, CursorDown},
    {2, CursorLeft},   {2, CursorRight}, {2, ClearEol},   {4, CursorTo},   {2, InsertOn},
    {7, ScrollArea},   {7, ScrollArea},  {5, ClearArea},  {6, FillArea},   {2, DeleteChar},
    {0, nullptr},      {0, nullptr},     {0, nullptr},    {0, nullptr},    {0, nullptr},
    {0, nullptr},      {0, nullptr},     {0, nullptr},    {0, nullptr},    {0, nullptr},
    {0, nullptr} /* 19h: repeat pattern, see below */};

// Whether a ^V command starts with this second byte.
bool IsVCommand(uint8_t s2) { return (s2 >= 1 && s2 <= 14) || s2 == kCtrlY; }

// Writes the pattern n times through the output channel (the caller gets the text, not the code).
void RepeatPattern(std::string pattern, int n) {
  if (stages.repeatDepth >= kMaxRepeatNesting) return;
  if (stages.repeatDepth == 0) stages.repeatBudget = pattern.size() * kMaxRepeatCount;
  ++stages.repeatDepth;
  struct Leave { ~Leave() { --stages.repeatDepth; } } leave;
  for (int i = 0; i < n && stages.repeatBudget >= pattern.size(); ++i) {
    stages.repeatBudget -= pattern.size();
    Write(pattern);
  }
}

// Whether the collected bytes make a whole command.
bool Complete(Seq s) {
  size_t L = s.size();
  uint8_t s1 = B(s, 0);
  if (s1 == kCtrlL) return L == 1;
  if (s1 == kCtrlY) return L == 3;
  if (L < 2) return false;
  uint8_t s2 = B(s, 1);
  if (s2 == kCtrlY) return L > 3 && L == size_t(B(s, 2)) + 4;
  return IsVCommand(s2) && L == kCommands[s2].length;
}

// Whether a complete command repeats or fills with a control character, which the caller's
// terminal may take as a command of its own (an ESC, say): foreign text may not do that.
bool RepeatsControl(Seq s) {
  if (B(s, 0) == kCtrlY) return B(s, 1) < 0x20;
  return B(s, 0) == kCtrlV && B(s, 1) == 0x0D && B(s, 3) < 0x20;
}

}  // namespace

// The length of the whole AVATAR command at the start of s; 0 when none starts there or s
// ends before it does.
size_t AvatarCommandLength(std::string_view s) {
  if (s.empty() || (B(s, 0) != kCtrlL && B(s, 0) != kCtrlV && B(s, 0) != kCtrlY)) return 0;
  for (size_t n = 1; n <= s.size() && n <= kAvatarSeqMax; ++n) {
    if (Complete(s.substr(0, n))) return n;
    if (n == 2 && B(s, 0) == kCtrlV && !IsVCommand(B(s, 1))) return 0;
  }
  return 0;
}

// One byte into the AVATAR stage; returns the bytes that go on to the text-code expander.
std::string AvatarStage(uint8_t c) {
  std::string& seq = stages.AvatarSeq;
  if (seq.empty() && c != kCtrlL && c != kCtrlV && c != kCtrlY) return std::string(1, char(c));
  seq.push_back(char(c));

  if (!Complete(seq)) {
    if (seq.size() == 2 && B(seq, 0) == kCtrlV && !IsVCommand(B(seq, 1))) {
      std::string text;
      text.swap(seq);
      return text;
    }
    // A repeat pattern too long to fit the 255 bytes can never complete: it is dropped.
    if (seq.size() >= kAvatarSeqMax) seq.clear();
    return {};
  }

  std::string cmd;
  cmd.swap(seq);
  uint8_t s1 = B(cmd, 0);
  if (output.ForeignText && RepeatsControl(cmd)) return {};
  if (s1 == kCtrlL) {
    stages.AvatarInsertMode = false;
    platform::screen.TextAttr = 3;
    screenControl.RemoteAttr = 3;
    platform::ClrScr();
    stages.wrapAmbiguous = false;
    link::RemoteSend("\x16\x01\x03\x0C");
  } else if (s1 == kCtrlY) {
    for (int i = 0; i < B(cmd, 2); ++i) DrawLocal(B(cmd, 1));
    link::RemoteSend(cmd);
  } else if (B(cmd, 1) == kCtrlY) {
    size_t k = B(cmd, 2);
    RepeatPattern(cmd.substr(3, k), B(cmd, 3 + k));
  } else {
    uint8_t s2 = B(cmd, 1);
    if (s2 != 0x09) stages.AvatarInsertMode = false;
    kCommands[s2].action(cmd);
    link::RemoteSend(cmd);
  }
  return {};
}

}  // namespace bixo::door::console
