#pragma once
// The door's own terminal emulator for the local screen: the AVATAR stage collects and carries
// out AVATAR commands (and sends them on whole); the ANSI stage interprets ANSI sequences and
// draws everything else through the local writer. Both are table-driven state machines whose
// state survives across output units.
#include <cstdint>
#include <string>

namespace door::console {

struct TerminalStagesState {
  std::string AvatarSeq;
  bool AvatarInsertMode = false;
  bool AnsiEscape = false;
  uint8_t AnsiParamIndex = 0;
  uint8_t AnsiParams[101] = {};   // 1..100
  uint8_t AnsiSavedX = 1, AnsiSavedY = 1;
};

extern TerminalStagesState stages;
void ResetTerminalStages();

std::string AvatarStage(uint8_t c);
void AnsiStage(uint8_t c);

}  // namespace door::console
