#pragma once
// What the screen control knows of the caller's terminal, and the colour map of the ANSI codes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/console/screen_control.h>

namespace bixo::door::console {

// What the screen control knows of the caller's terminal.
struct ScreenControlState {
  uint8_t RemoteAttr = 7;     // what the caller's terminal is known to have
  // DoorClrScr clears the caller's screen too; false: only when the caller wants it cleared.
  bool AlwaysClear = true;
  // Node messages are being shown: a clear inside one only clears.
  bool showingNodeMessages = false;
  // The hash of a message file that could not be deleted and has been shown once; 0: none.
  size_t shownUndeletable = 0;
};

extern ScreenControlState screenControl;  // what the caller's terminal shows now
// Back to the state before DoorStart (tests).
void ResetScreenControlState();

// The ANSI colour number of each PC colour 0..7.
constexpr uint8_t AnsiColorMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace bixo::door::console
