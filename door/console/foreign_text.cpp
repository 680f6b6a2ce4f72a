// The filter for text that is not the door's own: a small state machine over the phases of an
// ECMA-48 byte stream, passing on only text and the control sequences the local ANSI stage draws.
#include "door/console/foreign_text.h"

#include <bixo/door/console/output_channel.h>
#include "platform/module_state.h"
#include "door/console/output_channel_internal.h"

namespace bixo::door::console {

ForeignTextState foreignText;
BIXO_STATE(foreignText);

// No foreign text seen, no bound.
void ResetForeignText() { foreignText = ForeignTextState{}; }

namespace {

constexpr uint8_t kBel = 0x07, kCan = 0x18, kSub = 0x1A, kEsc = 0x1B;

// The control bytes that pass as text: they only move the cursor or ring.
bool PassingControl(uint8_t c) { return c == kBel || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D; }

// Final bytes of the control sequences the local ANSI stage carries out.
bool DrawnFinal(uint8_t c) {
  switch (c) {
    case 'H': case 'f': case 'A': case 'B': case 'C': case 'D': case 'J': case 'K':
    case 'L': case 'M': case 'm': case 's': case 'u':
      return true;
    default:
      return false;
  }
}

// Whether ESC "[" params final may pass: only digits and ";" between, a final from the list.
bool Drawn(const std::string& seq, uint8_t final) {
  if (!DrawnFinal(final)) return false;
  for (size_t i = 2; i < seq.size(); ++i)
    if (!((seq[i] >= '0' && seq[i] <= '9') || seq[i] == ';')) return false;
  return true;
}

// A byte in text: printable bytes and the passing controls go out, ESC opens a sequence.
void InText(ForeignFilter& f, uint8_t c, std::string& out) {
  if (c == kEsc) {
    f.phase = ForeignFilter::Escape;
  } else if (c >= 0x20 ? c != 0x7F : PassingControl(c)) {
    out.push_back(char(c));
  }
}

}  // namespace

// One byte through the phases.
void FilterForeignByte(ForeignFilter& f, uint8_t c, std::string& out) {
  using P = ForeignFilter;
  switch (f.phase) {
    case P::Text:
      InText(f, c, out);
      return;
    case P::Escape:
      if (c == kEsc) return;   // the first ESC ends with nothing; this one opens again
      if (c == '[') {
        f.phase = P::Control;
        f.sequence = "\x1b[";
      } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
        f.phase = P::String;
      } else if (c >= 0x80) {
        f.phase = P::Text;     // not a sequence after all: the byte is text
        InText(f, c, out);
      } else if (c == kCan || c == kSub || c >= 0x30) {
        f.phase = P::Text;     // cancelled, or the final byte of a sequence dropped whole
      }
      // intermediates (20h-2Fh) and other controls: the sequence goes on, nothing passes
      return;
    case P::Control:
    case P::SkipControl:
      if (c == kEsc) {
        f.phase = P::Escape;
      } else if (c == kCan || c == kSub) {
        f.phase = P::Text;
      } else if (c >= 0x80) {
        f.phase = P::Text;
        InText(f, c, out);
      } else if (c >= 0x40 && c <= 0x7E) {
        if (f.phase == P::Control && Drawn(f.sequence, c)) out += f.sequence + char(c);
        f.phase = P::Text;
      } else if (c >= 0x20 && f.phase == P::Control) {
        f.sequence.push_back(char(c));
        if (f.sequence.size() > kMaxForeignSequence) f.phase = P::SkipControl;
      }
      if (f.phase != P::Control) f.sequence.clear();
      return;
    case P::String:
      if (c == kEsc) f.phase = P::StringEscape;
      else if (c == kBel || c == kCan || c == kSub) f.phase = P::Text;
      return;
    case P::StringEscape:
      // ESC "\" ends the string; ESC and anything else ends it too and starts a new sequence.
      f.phase = P::Escape;
      if (c == '\\') f.phase = P::Text;
      else FilterForeignByte(f, c, out);
      return;
  }
}

// The output channel's filter, as its next byte will find it (a new foreign text starts it afresh).
bool InForeignString() {
  return output.ForeignText && foreignText.filtering &&
         foreignText.filter.phase == ForeignFilter::String;
}

// A fresh filter over s; an unfinished sequence at the end never passes.
std::string SafeForeignText(std::string_view s) {
  ForeignFilter f;
  std::string out;
  for (char c : s) FilterForeignByte(f, uint8_t(c), out);
  return out;
}

}  // namespace bixo::door::console
