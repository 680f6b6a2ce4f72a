// Placeholder bodies; the module's owner replaces this file.
#include "door/console/terminal_stages.h"
#include <cstdlib>
#include <type_traits>

namespace door::console {
TerminalStagesState stages;
void ResetTerminalStages() {}
std::string AvatarStage(uint8_t c) { return {}; }
void AnsiStage(uint8_t c) {}
}  // namespace door::console
