#pragma once
// DoorLineInput, the field editor: one line of text typed or edited in a field of fixed width
// at the cursor, drawn through DoorOutput and DoorGotoXY so the caller and the sysop see the
// same field. It returns the edited text and the code of the key that ended the input.
//
// Data model: the text is the caller's LenString; the editor keeps only the cursor position p
// (0 to the text's length, on screen at the field's start column + p), the insert flag and
// clear-first for one call. The three settings (LineInputSettings) are read at every call. Key sets have one
// member per byte value: AllowedKeys are the characters that may be typed, ExitKeys the codes
// that end the input (1 to 6 are the special codes, every other code the key itself).
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <bitset>
#include <cstdint>
#include <string_view>

#include <bixo/util/text_helpers.h>

namespace bixo::door::console {

// A set of key codes, one bit per byte value; sets combine with | (Keys("\r") | KeyRange(1, 2)).
using KeySet = std::bitset<256>;

// The set of the bytes of members.
KeySet Keys(std::string_view members);
// The set of the bytes first..last.
KeySet KeyRange(uint8_t first, uint8_t last);

// Special exit codes.
constexpr uint8_t kLineExitUp = 1;           // cursor up
constexpr uint8_t kLineExitDown = 2;         // cursor down
constexpr uint8_t kLineExitShiftTab = 3;     // Shift-Tab
constexpr uint8_t kLineExitLeftEdge = 4;     // Left with the cursor at the start of the field
constexpr uint8_t kLineExitRightEdge = 5;    // Right with the cursor at the end of the text
constexpr uint8_t kLineExitFieldFull = 6;    // a typed character took the cursor to MaxLen
constexpr uint8_t kLineExitExtended = 0;     // any other extended key

// The editor's three settings, read at every call.
struct LineInputOptions {
  bool LineClearFirst = true;    // the first character typed replaces the initial text
  bool LineCursorAtEnd = true;   // the cursor starts after the initial text, else at the start
  bool LineInsertMode = true;    // insert mode at the start, else overwrite
};

// The settings the next DoorLineInput calls read.
LineInputOptions LineInputSettings();
// Sets them for the DoorLineInput calls to come; returns the ones they replace, to put back.
LineInputOptions SetLineInputSettings(const LineInputOptions& settings);

// Edits text in a field of maxLen (1..255) columns at the cursor, the empty part shown in
// fill; returns the exit code with the cursor inside the field. With BacktickCodes on the
// backtick can never be typed, so a caller cannot enter text codes.
uint8_t DoorLineInput(util::LenString& text, uint8_t maxLen, KeySet allowedKeys,
                      const KeySet& exitKeys, char fill);

}  // namespace bixo::door::console
