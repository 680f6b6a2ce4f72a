#pragma once
// The text codes as the library and its tests see them: the collections between writes, the
// expander the output channel hands every byte to, the palette.
// Data model: a code may be split over any number of writes, so all collecting lives here
// between calls: the backtick collection (at most 10 characters, the backtick first), the ^F
// and ^K pending flags with the field width, and four collectors (file name, command line,
// colour, prompt number), each an "x" marker and the characters so far while it is active.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/texts/text_codes.h>

namespace bixo::door::texts {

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
