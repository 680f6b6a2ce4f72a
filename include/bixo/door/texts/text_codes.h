#pragma once
// RemoteAccess text codes in output. The output channel hands every byte to ExpandTextCode and
// sends and draws what comes back: ^F and ^K fields of the caller and the system, the control
// actions (^A wait for Enter, ^G bell, ^L clear, ^W a second's pause, ^X a command line), and
// the backtick codes for colours and cursor moves.
//
// Data model: a code may be split over any number of writes, so all collecting lives here
// between calls: the backtick collection (at most 10 characters, the backtick first), the ^F
// and ^K pending flags with the field width, and four collectors (file name, command line,
// colour, prompt number), each an "x" marker and the characters so far while it is active.
// Text written by another caller (output.ForeignText on, node messages) is expanded with a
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

// A text code being collected.
struct CodeCollection {
  std::string backtick;           // "`" and what follows while a backtick code is collected
  bool fPending = false;          // ^F seen, its letter to come
  bool kPending = false;          // ^K seen, its letter to come
  uint16_t fieldWidth = 0;        // the width a field is padded to
  std::string fileName;           // the collectors: "x" and the characters, empty when idle
  std::string command;
  std::string colour;
  std::string prompt;
};

// The text codes' settings, which a door may change, and the collections.
struct TextCodeState {
  bool RaTextCodes = true;        // ^F and ^K codes in output act (false: they show as they are)
  std::string CodeFileStopKeys = "sS";  // the stop keys of a file a ^K! code shows
  bool CodeFilePaging = true;     // such a file pages at the caller's screen length
  std::array<uint8_t, 256> CodePalette{};  // the attributes the backtick code `Pn: picks
  BacktickHookType BacktickHook = nullptr; // what `U...: runs; nothing when null
  CodeCollection own;             // the door's and the sysop's texts
  CodeCollection foreign;         // the text of another caller being shown
  bool lastForeign = false;
};

extern TextCodeState textCodes;     // the text codes' settings and collections
// Back to the settings above and no code collected (tests).
void ResetTextCodes();

// Field widths above this are cut: an expansion is a LenString.
constexpr uint16_t kMaxFieldWidth = 255;

// One byte of output in; what is to be sent and drawn out (empty inside a code).
std::string ExpandTextCode(uint8_t c);

// What the ^F or ^K code (ctl, code) yields under a field width, without acting: actions and
// unknown codes give width blanks. The output channel measures centred lines with it.
std::string TextCodeExpansion(uint8_t ctl, uint8_t code, uint16_t width = 0);

}  // namespace bixo::door::texts
