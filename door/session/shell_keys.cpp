// The sysop's keys that run programs: Alt-J, the command interpreter with the whole screen
// saved around it, and Alt-F1 to Alt-F10, CONFIG.RA's ten function-key commands. They sit
// with the shell rather than with the other hot keys because DoorShell is part of the session;
// the library's initialisation enters them into the hot-key table after the sysop's others.
#include <algorithm>
#include <string>
#include <string_view>

#include <bixo/door/console/door_delay.h>
#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/session/dos_shell.h"
#include <bixo/door/sysop/status_line.h>
#include <bixo/door/texts/file_display.h>
#include "door/texts/prompts.h"
#include "door/texts/shown_text.h"
#include <bixo/platform/key_codes.h>
#include "platform/screen.h"
#include <bixo/util/text_helpers.h>

namespace bixo::door::session {

namespace {

// How long the end text stands before the screen is as it was.
constexpr uint16_t kEndTextMs = 3000;

// How many rows below the cursor's a text ends on when written from column col, wrapping at
// the 80th column as the local writer does (only what shows counts: a colour code moves nothing).
int RowsBelow(std::string_view text, int col) {
  int rows = 0;
  for (char c : texts::ShownText(text)) {
    switch (c) {
      case '\r': col = 1; break;
      case '\n': ++rows; break;
      case '\b': if (col > 1) --col; break;
      case '\a': break;
      default:
        if (col >= platform::kScreenCols) {
          ++rows;
          col = 1;
        } else {
          ++col;
        }
    }
  }
  return rows;
}

// Writes a shell text where its line ends scroll neither screen. The caller's terminal has more
// rows than the local window (the status line keeps the last ones), so a line end on the
// window's bottom row would scroll the local screen alone and the two would differ from then
// on. A text that would run past the bottom is written higher up instead, over its rows
// cleared on both screens.
void WriteShellText(const std::string& text) {
  const int bottom = platform::screen.winBottom - platform::screen.winTop + 1;
  const int below = RowsBelow(text, platform::WhereX());
  if (platform::WhereY() + below > bottom) {
    const int top = std::max(1, bottom - below);
    const int col = platform::WhereX();
    for (int y = top + 1; y <= bottom; ++y) {
      console::DoorGotoXY(1, uint8_t(y));
      console::DoorClrEol();
    }
    console::DoorGotoXY(uint8_t(col), uint8_t(top));
  }
  console::Write(text);
}

template <int N>
void FunctionKey() {
  RunFunctionKey(N);
}

constexpr console::HotKeyHandler kFunctionKeys[10] = {
    FunctionKey<1>, FunctionKey<2>, FunctionKey<3>, FunctionKey<4>, FunctionKey<5>,
    FunctionKey<6>, FunctionKey<7>, FunctionKey<8>, FunctionKey<9>, FunctionKey<10>};

}  // namespace

// Alt-J: the command interpreter; the caller is told and waits, and both screens come back:
// the sysop's at once, and, once the caller has had time to read the end text, every cell the
// two texts took (a frame below the cursor, say) on both screens.
void DosShellKey() {
  const bool muted = core::Lib.RemoteMuted;
  core::Lib.RemoteMuted = false;
  const console::SavedScreenArea before = console::SaveScreenArea(1, 1, 80, 25);
  WriteShellText(core::Lib.ShellBeginText);
  console::SavedScreenArea screen = console::SaveScreenArea(1, 1, 80, 25);
  sysop::DrawStatusLine(10);
  platform::ClrScr();
  DoorShell(core::RaConfig().ShellOption() ? "*C*M" : "*C");
  console::RestoreScreenArea(screen);
  WriteShellText(core::Lib.ShellEndText);
  console::DoorDelay(kEndTextMs);
  console::RepaintScreenArea(before);
  core::Lib.RemoteMuted = muted;
}

// Alt-Fn: command n of CONFIG.RA; "?" or nothing does nothing, "#" shows a text file.
void RunFunctionKey(int n) {
  if (n < 1 || n > 10) return;
  const std::string s = util::Trim(core::RaConfig().FunctionKeyCommand(n));
  if (s.empty() || s[0] == '?') return;
  if (s[0] == '#') {
    texts::DoorShowFile(std::string_view(s).substr(1), "sS", true);
    return;
  }
  console::DoorClrScr();
  console::WriteLn(texts::GetPrompt(473));
  DoorShell(s);
}

// Enters Alt-J and Alt-F1 .. Alt-F10 into the hot-key table.
void InstallShellKeys() {
  console::PutHotKey(platform::kScanAltJ, DosShellKey);
  for (int i = 0; i < 10; ++i) console::PutHotKey(uint8_t(platform::kScanAltF1 + i), kFunctionKeys[i]);
}

}  // namespace bixo::door::session
