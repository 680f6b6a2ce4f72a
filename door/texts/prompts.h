#pragma once
// The door's own texts by RemoteAccess prompt number: from the caller's .RAL language file, or
// the built-in English texts. Also DateText and FlagText for the status line.
#include <cstdint>
#include <string>
#include <string_view>

namespace door::texts {

struct PromptState {
  int PromptFile = -1;
  uint16_t PromptCount = 0;
  bool LanguageWarnings = true;
  bool PromptColours = true;
  std::string FallbackRalName = "ENGLISH.RAL";
};

extern PromptState prompts;
void ResetPrompts();

void LoadPrompts();
std::string GetPrompt(uint16_t code);
void ClosePrompts();
// The built-in text of a prompt number, empty when there is none.
std::string DefaultPrompt(uint16_t code);
std::string DateText(std::string_view date, uint8_t style);
std::string FlagText(uint8_t b);

}  // namespace door::texts
