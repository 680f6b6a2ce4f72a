#pragma once
// RemoteAccess text codes in output. The output channel hands every byte to ExpandTextCode and
// sends and draws what comes back: ^F and ^K fields of the caller and the system, the control
// actions (^A wait for Enter, ^G bell, ^L clear, ^W a second's pause, ^X a command line), and
// the backtick codes for colours and cursor moves.
// Text written by another caller (SetForeignText on, node messages) is expanded with a
// collection of its own, started afresh for each such text, and with every code that would act
// on this node switched off: waits, the command line, file display, hang-up and the backtick
// hook; its colours, cursor moves and fields stay. The command code runs its line through the
// shell the session installs (TextsHooks::RunCommandLine); without one it runs nothing.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::texts {

// What a door's backtick code `U...: runs, with the characters between U and the colon.
using BacktickHookType = void (*)(const std::string& parameters);

// On (the default): RemoteAccess's ^F and ^K fields and control codes in output act; off:
// they show as they are.
void SetRaTextCodes(bool on);
// What the backtick code `U...: runs (null: nothing); the hook it replaces.
BacktickHookType SetBacktickHook(BacktickHookType hook);
// The stop keys of a file that a ^K! code shows ("sS" at the start).
void SetCodeFileStopKeys(std::string keys);

}  // namespace bixo::door::texts
