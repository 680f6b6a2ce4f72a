#pragma once
// The door's own texts by RemoteAccess prompt number: from the caller's .RAL language file, or
// the built-in English texts. Also DateText and FlagText for the status line.
#include <cstdint>
#include <string>
#include <string_view>

#include <bixo/door/texts/date_text.h>

namespace bixo::door::texts {

struct PromptState {
  int PromptFile = -1;
  uint16_t PromptCount = 0;
  bool LanguageWarnings = true;
  bool PromptColours = true;
  std::string FallbackRalName = "ENGLISH.RAL";
};

extern PromptState prompts;
void ResetPrompts();

// Reads record number (1-based) of LANGUAGE.RA into LanguageRecord; true when it exists and
// its .RAL file opens.
bool SelectLanguage(uint8_t number);
void LoadPrompts();
std::string GetPrompt(uint16_t code);
// A prompt as a value: its shown text, without the colour code GetPrompt builds in (or any other
// backtick code). Fields, dates and the status line place such values inside texts and rows of
// their own colour, and count their widths in what shows.
std::string PromptText(uint16_t code);
void ClosePrompts();
// The built-in text of a prompt number, empty when there is none.
std::string DefaultPrompt(uint16_t code);

// The parts of a MM-DD-YY date: characters 1-2, 4-5 and 7-8 as numbers (blanks around them
// ignored, a part that is not a number is 0). Shared by DateText and the status line's age.
struct DateParts {
  int month = 0, day = 0, year = 0;
  // Month 1..12, day 1..31, two-digit year 0..99.
  bool Valid() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 0 && year <= 99;
  }
};
DateParts SplitDate(std::string_view date);
std::string FlagText(uint8_t b);

}  // namespace bixo::door::texts
