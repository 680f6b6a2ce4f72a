// The sysop's keys that run programs: Alt-J, the command interpreter with the whole screen
// saved around it, and Alt-F1 to Alt-F10, CONFIG.RA's ten function-key commands. They sit
// with the shell rather than with the other hot keys because DoorShell is part of the session;
// the library's initialisation enters them into the hot-key table after the sysop's others.
#include <string>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/core/ra_records.h>
#include "door/session/dos_shell.h"
#include <bixo/door/sysop/status_line.h>
#include <bixo/door/texts/file_display.h>
#include "door/texts/prompts.h"
#include "platform/key_codes.h"
#include "platform/screen.h"
#include <bixo/util/text_helpers.h>

namespace door::session {

namespace {


template <int N>
void FunctionKey() {
  RunFunctionKey(N);
}

constexpr console::HotKeyHandler kFunctionKeys[10] = {
    FunctionKey<1>, FunctionKey<2>, FunctionKey<3>, FunctionKey<4>, FunctionKey<5>,
    FunctionKey<6>, FunctionKey<7>, FunctionKey<8>, FunctionKey<9>, FunctionKey<10>};

}  // namespace

// Alt-J: the command interpreter; the caller is told and waits, and both screens come back.
void DosShellKey() {
  const bool muted = core::Lib.RemoteMuted;
  core::Lib.RemoteMuted = false;
  console::Write(core::Lib.ShellBeginText);
  console::SavedScreenArea screen = console::SaveScreenArea(1, 1, 80, 25);
  sysop::DrawStatusLine(10);
  platform::ClrScr();
  DoorShell(core::RaConfig().ShellOption() ? "*C*M" : "*C");
  console::RestoreScreenArea(screen);
  console::Write(core::Lib.ShellEndText);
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
  console::keys.HotKeyTable[platform::kScanAltJ] = DosShellKey;
  for (int i = 0; i < 10; ++i)
    console::keys.HotKeyTable[platform::kScanAltF1 + i] = kFunctionKeys[i];
}

}  // namespace door::session
