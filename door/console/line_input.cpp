// The field editor. Every change is drawn as it is made: the part of the text from the change
// to its end is written again (with one fill character where the text got shorter) and the
// cursor is put back with DoorGotoXY on the field's row, so the caller's terminal never needs
// more than plain characters, backspaces and cursor moves.
#include <bixo/door/console/line_input.h>
#include "door/console/line_input_internal.h"

#include <string>

#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/platform/key_codes.h>
#include "platform/screen.h"
#include "platform/module_state.h"
#include "door/console/output_channel_internal.h"

namespace bixo::door::console {

LineInputOptions lineInput;
BIXO_STATE(lineInput);

// The settings the next calls read.
LineInputOptions LineInputSettings() { return lineInput; }

// Sets the settings, handing back the ones they replace.
LineInputOptions SetLineInputSettings(const LineInputOptions& settings) {
  const LineInputOptions previous = lineInput;
  lineInput = settings;
  return previous;
}


// The set of the bytes of members.
KeySet Keys(std::string_view members) {
  KeySet s;
  for (char c : members) s.set(uint8_t(c));
  return s;
}

// The set of the bytes first..last.
KeySet KeyRange(uint8_t first, uint8_t last) {
  KeySet s;
  for (int c = first; c <= last; ++c) s.set(size_t(c));
  return s;
}

namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kCtrlV = 0x16;
constexpr uint8_t kCtrlY = 0x19;
constexpr uint8_t kBell = 0x07;


// One call's editing state: the field's place on screen and the cursor in the text.
struct Field {
  util::LenString& text;
  uint8_t maxLen;
  char fill;
  int x0, y0;      // the field's first column and its row
  size_t p = 0;    // cursor position in the text
  bool insert = true;
  bool clearFirst = true;

  // Puts the cursor on screen at position p. A plain terminal moves right only by writing,
  // so there the field's own characters are written again rather than blanks over them.
  void Place() {
    int from = platform::WhereX() - x0;
    if (!core::Lib.AnsiMode && !core::Lib.AvatarMode && platform::WhereY() == y0 &&
        from >= 0 && size_t(from) < p) {
      std::string shown = text + std::string(maxLen - text.size(), fill);
      Write(shown.substr(size_t(from), p - size_t(from)));
      return;
    }
    DoorGotoXY(uint8_t(x0 + int(p)), uint8_t(y0));
  }

  // Empties the text from its end backwards: BS, fill, BS for every character.
  void Clear() {
    p = text.size();
    Place();
    std::string wipe;
    for (size_t i = 0; i < text.size(); ++i) wipe += std::string{'\b', fill, '\b'};
    Write(wipe);
    text.clear();
    p = 0;
  }

  // After a character went at p: the text from there on, one fill, the cursor back to p.
  void RedrawFrom(size_t from) {
    Write(text.substr(from) + fill);
    Place();
  }

  // Word left: over the blanks before the cursor, then to the start of the word.
  void WordLeft() {
    if (p == 0) return;
    size_t q = p - 1;
    while (q > 0 && text[q] == ' ') --q;
    while (q > 0 && text[q - 1] != ' ') --q;
    p = q;
    Place();
  }

  // Word right: to the end of the word, then over the blanks after it.
  void WordRight() {
    if (p >= text.size()) return;
    size_t q = p + 1;
    while (q < text.size() && text[q] != ' ') ++q;
    while (q < text.size() && text[q] == ' ') ++q;
    p = q;
    Place();
  }

  // One extended key; the code of the pass.
  uint8_t Extended(uint8_t scan) {
    switch (scan) {
      case platform::kScanHome: p = 0; Place(); break;
      case platform::kScanEnd: p = text.size(); Place(); break;
      case platform::kScanLeft:
        if (p == 0) return kLineExitLeftEdge;
        --p;
        Place();
        break;
      case platform::kScanRight:
        if (p >= text.size()) return kLineExitRightEdge;
        ++p;
        Place();
        break;
      case platform::kScanUp: return kLineExitUp;
      case platform::kScanDown: return kLineExitDown;
      case platform::kScanShiftTab: return kLineExitShiftTab;
      case platform::kScanIns: insert = !insert; break;
      case platform::kScanDel:
        // At the end of the text there is nothing to delete (and no fill to spare in a full field).
        if (p < text.size()) {
          text.erase(p, 1);
          RedrawFrom(p);
        }
        break;
      case platform::kScanCtrlLeft: WordLeft(); break;
      case platform::kScanCtrlRight: WordRight(); break;
      default: break;
    }
    return kLineExitExtended;
  }

  // A character typed: into the text when allowed and there is room, else a bell unless it
  // ends the input. The code of the pass.
  uint8_t Typed(uint8_t k, const KeySet& allowed, const KeySet& exitKeys) {
    bool room = p < maxLen && (text.size() < maxLen || !insert);
    if (!allowed[k] || maxLen == 0 || !(clearFirst || room)) {
      if (!exitKeys[k]) Write(std::string(1, char(kBell)));
      return k;
    }
    if (clearFirst) Clear();
    if (insert) {
      text.insert(p, 1, char(k));
      ++p;
      Write(text.substr(p - 1));
      Place();
    } else {
      if (p < text.size())
        text[p] = char(k);
      else
        text.push_back(char(k));
      ++p;
      Write(std::string(1, char(k)));
    }
    return p >= maxLen ? kLineExitFieldFull : k;
  }
};

}  // namespace

// The editor's loop: a key, its action, and the end when the pass's code is an exit key.
uint8_t DoorLineInput(util::LenString& text, uint8_t maxLen, KeySet allowedKeys,
                      const KeySet& exitKeys, char fill) {
  if (output.BacktickCodes) allowedKeys.reset(uint8_t('`'));
  if (text.size() > maxLen) text.resize(maxLen);
  Field f{text, maxLen, fill, platform::WhereX(), platform::WhereY()};
  Write(text);
  DoorRepeatChar(fill, uint8_t(maxLen - text.size()));
  f.p = lineInput.LineCursorAtEnd ? text.size() : 0;
  f.Place();
  f.clearFirst = lineInput.LineClearFirst;
  f.insert = lineInput.LineInsertMode;
  for (;;) {
    uint8_t key = DoorReadKey();
    uint8_t code = key;
    if (key == 0) {
      code = f.Extended(DoorReadKey());
    } else if (key == kCtrlY) {
      f.Clear();
    } else if (key == kCtrlV) {
      f.insert = !f.insert;
    } else if (key == kBackspace) {
      if (f.p > 0) {
        text.erase(--f.p, 1);
        Write("\b");
        f.RedrawFrom(f.p);
      }
    } else {
      code = f.Typed(key, allowedKeys, exitKeys);
    }
    f.clearFirst = false;
    if (exitKeys[code]) return code;
  }
}

}  // namespace bixo::door::console
