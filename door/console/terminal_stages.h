#pragma once
// The door's own terminal emulator for the local screen: the AVATAR stage collects and carries
// out AVATAR commands (and sends them on whole); the ANSI stage interprets ANSI sequences and
// draws everything else through the local writer. Both are table-driven state machines whose
// state survives across output units.
//
// Data model: AvatarSeq holds the AVATAR command being collected (at most 255 bytes); the ANSI
// side holds whether an escape is open, the parameter index (0: none yet; kept at most 101, so
// parameters past the hundredth are ignored) and parameters 1..100, and the cursor saved by
// ESC [s. Cell operations on the cursor row (insert blank, delete character, fill area) write
// the screen cells directly.
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::console {

constexpr int kAnsiMaxParams = 100;
constexpr size_t kAvatarSeqMax = 255;

struct TerminalStagesState {
  std::string AvatarSeq;
  bool AvatarInsertMode = false;
  bool AnsiEscape = false;
  uint8_t AnsiParamIndex = 0;
  uint8_t AnsiParams[101] = {};   // 1..100
  uint8_t AnsiSavedX = 1, AnsiSavedY = 1;
  int repeatDepth = 0;            // repeat patterns being written out right now
  size_t repeatBudget = 0;        // bytes the outermost of them may still write
  // A character went into column 80 and the local cursor wrapped to the next row at once; a
  // caller's terminal with deferred wrap (xterm, VT100) still sits in column 80. Until an
  // absolute move or a printable character settles it, cursor moves are sent in absolute form.
  bool wrapAmbiguous = false;
};

extern TerminalStagesState stages;
void ResetTerminalStages();

std::string AvatarStage(uint8_t c);
// The length of the whole AVATAR command at the start of s (0: none, or cut off), so that a
// scan of a text can step over its parameter bytes.
size_t AvatarCommandLength(std::string_view s);
void AnsiStage(uint8_t c);

// Draws one byte through the local writer and keeps wrapAmbiguous up to date.
void DrawLocal(uint8_t c);

// Cell operations shared by the stages (absolute cursor, cells written directly).
void InsertBlankAtCursor();       // cursor..79 move right one cell; column 80 is lost
void DeleteCharAtCursor();        // cells right of the cursor move left; column 80 blank
// Fills rows x columns cells from the cursor with ch in attr, cut at column 80 and the last
// usable row; the cursor stays.
void FillAreaAtCursor(uint8_t attr, uint8_t ch, int rows, int columns);

}  // namespace bixo::door::console
