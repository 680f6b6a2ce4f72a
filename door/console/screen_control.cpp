// Colours, cursor moves and clears on both screens. RemoteAttr is what the caller's terminal
// shows; a colour change sends only the parts of TextAttr that differ from it. A cursor move
// sends the shortest of the forms the caller's terminal understands. Before the door has
// started, and while the caller is muted, only the local screen changes.
#include <bixo/door/console/screen_control.h>

#include <string>

#include <bixo/door/console/output_channel.h>
#include "door/console/terminal_stages.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/link/fossil.h"
#include "platform/screen.h"
#include "platform/module_state.h"
#include "door/console/output_channel_internal.h"
#include "door/console/screen_control_internal.h"

namespace bixo::door::console {

ScreenControlState screenControl;
BIXO_STATE(screenControl);

// The caller's terminal back to light grey on black, clearing wanted always.
void ResetScreenControlState() { screenControl = ScreenControlState{}; }

namespace {

using core::Lib;

// Whether codes go to the caller at all (door started, caller not muted).
bool RemoteCodes() { return Lib.DoorStarted && !Lib.RemoteMuted; }
// Whether the caller has ANSI or AVATAR graphics.
bool Graphics() { return Lib.AnsiMode || Lib.AvatarMode; }
// The local attribute, TextAttr.
uint8_t& Attr() { return platform::screen.TextAttr; }

// A code being built in place: colour changes and cursor moves come at every frame, so they are
// put together without temporaries (the longest is "\x1b[0;1;5;37;40m").
struct Code {
  char b[24];
  size_t n = 0;
  void Add(char c) {
    if (n < sizeof b) b[n++] = c;
  }
  void Add(const char* s) {
    while (*s) Add(*s++);
  }
  // A number in decimal.
  void Num(int v) {
    if (v < 0) Add('-'), v = -v;
    char d[12];
    int k = 0;
    do d[k++] = char('0' + v % 10), v /= 10;
    while (v > 0);
    while (k > 0) Add(d[--k]);
  }
  std::string Text() const { return std::string(b, n); }
};

// Decimal digits of a non-negative number (1 for 0).
size_t Digits(int v) {
  size_t k = 1;
  while (v >= 10) v /= 10, ++k;
  return k;
}

// The ANSI select-graphic-rendition text that takes the caller from r to a.
std::string AnsiColorChange(uint8_t r, uint8_t a) {
  bool fgChanged = (a & 0x07) != (r & 0x07);
  bool bgChanged = (a & 0x70) != (r & 0x70);
  bool brightChanged = (a & 0x08) != (r & 0x08);
  bool blinkChanged = (a & 0x80) != (r & 0x80);
  int f = AnsiColorMap[a & 7];
  int b = AnsiColorMap[(a >> 4) & 7];
  Code text;
  text.Add("\x1b[");
  const size_t head = text.n;
  if ((brightChanged && !(a & 0x08)) || (blinkChanged && !(a & 0x80))) {
    text.Add("0;");
    fgChanged = f != 7;
    bgChanged = b != 0;
    brightChanged = a & 0x08;
    blinkChanged = a & 0x80;
  }
  if (brightChanged) text.Add("1;");
  if (blinkChanged) text.Add("5;");
  if (fgChanged) text.Add('3'), text.Num(f), text.Add(';');
  if (bgChanged) text.Add('4'), text.Num(b), text.Add(';');
  if (text.n > head) --text.n;  // the last separator
  text.Add('m');
  return text.Text();
}

// The ANSI cursor-move candidates from (cx, cy) to (x, y), shortest first by list order;
// with absoluteOnly the relative forms are left out. Only the lengths are compared; the
// chosen form alone is built.
std::string AnsiMove(int cx, int cy, int x, int y, bool absoluteOnly) {
  enum Form { kAbsolute, kRowOnly, kColumnOnly, kHome, kUp, kDown, kLeft, kRight };
  Form best = kAbsolute;
  size_t bestLen = 4 + Digits(y) + Digits(x);  // ESC [ y ; x H
  auto consider = [&](Form f, size_t len) {
    if (len < bestLen) best = f, bestLen = len;
  };
  if (x == 1) consider(kRowOnly, 3 + Digits(y));
  if (y == 1) consider(kColumnOnly, 4 + Digits(x));
  if (x == 1 && y == 1) consider(kHome, 3);
  if (!absoluteOnly) {
    if (x == cx) {
      if (y < cy) consider(kUp, 3 + Digits(cy - y));
      if (y > cy) consider(kDown, 3 + Digits(y - cy));
    }
    if (y == cy) {
      if (x < cx) consider(kLeft, 3 + Digits(cx - x));
      if (x > cx) consider(kRight, 3 + Digits(x - cx));
    }
  }
  Code c;
  c.Add("\x1b[");
  switch (best) {
    case kAbsolute: c.Num(y), c.Add(';'), c.Num(x), c.Add('H'); break;
    case kRowOnly: c.Num(y), c.Add('H'); break;
    case kColumnOnly: c.Add(';'), c.Num(x), c.Add('H'); break;
    case kHome: c.Add('H'); break;
    case kUp: c.Num(cy - y), c.Add('A'); break;
    case kDown: c.Num(y - cy), c.Add('B'); break;
    case kLeft: c.Num(cx - x), c.Add('D'); break;
    case kRight: c.Num(x - cx), c.Add('C'); break;
  }
  return c.Text();
}

// The AVATAR cursor move from (cx, cy) to (x, y): a one-step code when it fits.
std::string AvatarMove(int cx, int cy, int x, int y, bool absoluteOnly) {
  if (absoluteOnly) return std::string("\x16\x08") + char(y) + char(x);
  if (x == cx && y == cy + 1) return "\x16\x04";
  if (x == cx && y == cy - 1) return "\x16\x03";
  if (y == cy && x == cx + 1) return "\x16\x06";
  if (y == cy && x == cx - 1) return "\x16\x05";
  return std::string("\x16\x08") + char(y) + char(x);
}

// The caller's clear-screen preference (bit 1 of the first user attribute byte).
bool CallerWantsClear() { return core::ExitInfo().UserAttributes1() & 0x02; }

}  // namespace

// Rows usable for text: 23 while the status line is shown, else 25.
int UsableRows() { return core::ExitInfo().StatusLinePage() >= 10 ? 25 : 23; }

// Brings the caller's terminal to TextAttr with the fewest codes.
void SyncRemoteColor() {
  if (!RemoteCodes() || !Graphics()) return;
  uint8_t a = Attr(), r = screenControl.RemoteAttr;
  if (a == r) return;
  if (Lib.AvatarMode) {
    stages.AvatarInsertMode = false;
    if ((a ^ r) == 0x80 && (a & 0x80)) {
      link::RemoteSend("\x16\x02");
    } else {
      link::RemoteSend(std::string("\x16\x01") + char(a & 0x7F));
      if (a & 0x80) link::RemoteSend("\x16\x02");
    }
  } else {
    link::RemoteSend(AnsiColorChange(r, a));
  }
  screenControl.RemoteAttr = a;
}

// Foreground colour (16 and above: the colour of the low four bits, blinking).
void DoorTextColor(uint8_t c) {
  if (c >= 16) c = (c & 15) | 0x80;
  Attr() = (Attr() & 0x70) | c;
  SyncRemoteColor();
}

// Background colour 0..7.
void DoorTextBackground(uint8_t c) {
  Attr() = (Attr() & 0x8F) | ((c & 7) << 4);
  SyncRemoteColor();
}

// Bright foreground off.
void DoorLowVideo() {
  Attr() &= ~0x08;
  SyncRemoteColor();
}

// Bright foreground on.
void DoorHighVideo() {
  Attr() |= 0x08;
  SyncRemoteColor();
}

// Moves the cursor (1-based column, row) on both screens, clipped to the usable screen.
void DoorGotoXY(uint8_t xIn, uint8_t yIn) {
  int x = xIn, y = yIn;
  if (x > platform::kScreenCols) x = platform::kScreenCols;
  if (y > UsableRows()) y = UsableRows();
  if (x < 1) x = 1;   // column and row 0 do not exist on either screen
  if (y < 1) y = 1;
  int cx = platform::WhereX(), cy = platform::WhereY();
  // After a character in column 80 the caller's cursor may still be there: only an absolute
  // move is sure to land, and even a move to the local position has to be sent.
  bool unsure = stages.wrapAmbiguous && RemoteCodes() && Graphics();
  if (x == cx && y == cy && !unsure) return;
  if (!RemoteCodes()) {
    platform::GotoXY(x, y);
    return;
  }
  if (Lib.AvatarMode) {
    stages.AvatarInsertMode = false;
    link::RemoteSend(AvatarMove(cx, cy, x, y, unsure));
    platform::GotoXY(x, y);
    stages.wrapAmbiguous = false;
  } else if (Lib.AnsiMode) {
    link::RemoteSend(AnsiMove(cx, cy, x, y, unsure));
    platform::GotoXY(x, y);
    stages.wrapAmbiguous = false;
  } else {
    // A plain terminal only goes down (line ends), right (blanks) and left (backspaces).
    std::string moves;
    if (y > cy) {
      for (int i = cy; i < y; ++i) moves += "\r\n";
      cx = 1;
    }
    if (x > cx) moves.append(size_t(x - cx), ' ');
    if (x < cx) moves.append(size_t(cx - x), '\b');
    if (!moves.empty()) Write(moves);
  }
}

// Clears both screens (when the caller is to be cleared), then shows waiting node messages.
void DoorClrScr() {
  Write("");
  bool clear = screenControl.AlwaysClear || (Graphics() && CallerWantsClear());
  if (clear) {
    if (!RemoteCodes()) {
      Attr() = 3;
      platform::ClrScr();
    } else {
      Write(":\b \b");
      Attr() = 3;
      screenControl.RemoteAttr = 3;
      platform::ClrScr();
      stages.wrapAmbiguous = false;
      if (Lib.AnsiMode && !Lib.AvatarMode) {
        link::RemoteSend("\x1b[0;36m\x1b[2J\x1b[H");
      } else {
        stages.AvatarInsertMode = false;
        link::RemoteSend("\x16\x01\x03\x0C");
      }
    }
  }
  ShowNodeMessages();
}

// Clears from the cursor to the end of the line on both screens.
void DoorClrEol() {
  platform::ClrEol();
  if (!RemoteCodes()) return;
  int cx = platform::WhereX(), cy = platform::WhereY();
  // A caller still in column 80 of the row above would lose the character written there.
  bool unsure = stages.wrapAmbiguous && Graphics();
  stages.wrapAmbiguous = false;
  if (Lib.AvatarMode) {
    stages.AvatarInsertMode = false;
    link::RemoteSend((unsure ? AvatarMove(cx, cy, cx, cy, true) : "") + "\x16\x07");
  } else if (Lib.AnsiMode) {
    link::RemoteSend((unsure ? AnsiMove(cx, cy, cx, cy, true) : "") + "\x1b[K");
  } else {
    int x = platform::WhereX();
    if (x < platform::kScreenCols) Write(std::string(size_t(platform::kScreenCols - x), ' '));
  }
}

// n copies of c through the output channel; AVATAR callers get the repeat code.
void DoorRepeatChar(char c, uint8_t n) {
  if (Lib.AvatarMode && n >= 3 && output.installed) {
    Write(std::string{'\x19', c, char(n)});
  } else {
    Write(std::string(n, c));
  }
}

}  // namespace bixo::door::console
