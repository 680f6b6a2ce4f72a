#pragma once
// What of a text that is not the door's own (another caller's node message, a name, location or
// comment from a record) may reach a terminal. The rule follows the local ANSI stage: what it
// draws passes, so both screens stay alike; nothing else does. Kept: printable bytes (80h and
// above too: code page 437 glyphs), BEL, BS, TAB, LF, CR, and ESC "[" with only digits and ";"
// before a final byte the local stage knows: H f A B C D (cursor), J K (clears), L M (lines),
// m (colours), s u (cursor saved and back). Dropped whole: every other escape sequence, so any
// that makes a terminal answer (DSR ESC[6n, DA ESC[c, DECID ESC Z, DECRQSS and all of DCS) or
// changes its settings (private modes ESC[?..h, ESC[4h, margins, character sets, keypad modes,
// reset ESC c), and the strings of OSC, DCS, SOS, PM and APC up to their end (ST, or BEL);
// every other control byte (ENQ, which asks for an answerback, SO and SI, which switch the
// character set). A sequence is held until it is complete, so nothing of a dropped one is sent.
//
// Data model: ForeignFilter is the state between bytes: the phase (text, after ESC, in a
// control sequence, in a string, ESC in a string, skipping a control sequence too long to
// keep) and the control sequence collected so far (at most kMaxForeignSequence bytes).
// ForeignTextState is the output channel's: the filter of the foreign text being written
// (started afresh when output.ForeignText goes on), the bound and the stop keys of a node
// message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::console {

constexpr size_t kMaxForeignSequence = 32;

struct ForeignFilter {
  enum Phase : uint8_t { Text, Escape, Control, String, StringEscape, SkipControl };
  Phase phase = Text;
  std::string sequence;   // ESC "[" and what followed, while in Control
};

struct ForeignTextState {
  ForeignFilter filter;
  bool filtering = false;      // output.ForeignText as the filter last saw it
  // While not 0, foreign text is skipped once the link has been handed this many characters
  // in all (link::fossil.CharsSent).
  uint64_t sendLimit = 0;
  // Keys that stop foreign text (looked for among the waiting keys at each output unit, the
  // others left waiting), and whether one did: the rest of it is skipped.
  std::string stopKeys;
  bool stopped = false;
};

extern ForeignTextState foreignText;
void ResetForeignText();

// One byte of foreign text through the filter; what may be sent is appended to out.
void FilterForeignByte(ForeignFilter& f, uint8_t c, std::string& out);
// A whole text through a fresh filter; a sequence left unfinished at its end is dropped.
std::string SafeForeignText(std::string_view s);
// Whether the foreign text being written stands inside a string (OSC, DCS, ...), so that a BEL
// now ends that string rather than rings.
bool InForeignString();

}  // namespace bixo::door::console
