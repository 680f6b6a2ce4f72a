// Placeholder bodies; the module's owner replaces this file.
#include "door/texts/prompts.h"
#include <cstdlib>
#include <type_traits>

namespace door::texts {
PromptState prompts;
void LoadPrompts() {}
std::string GetPrompt(uint16_t code) { return {}; }
void ClosePrompts() {}
std::string DefaultPrompt(uint16_t code) { return {}; }
std::string DateText(std::string_view date, uint8_t style) { return {}; }
std::string FlagText(uint8_t b) { return {}; }
}  // namespace door::texts
namespace door::texts { void ResetPrompts() {} }
