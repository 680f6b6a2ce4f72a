#pragma once
// The backtick codes as the expander reads them, and what a text shows once its colour codes
// (backtick and ^K[) are taken out: a value made from a prompt (a weekday, a month, ON or OFF) goes into a field or onto the
// status line as its visible characters only, and answer keys are read from what the caller sees.
#include <string>
#include <string_view>

namespace bixo::door::texts {

// Characters that may follow the backtick of a code, the code letters, and the characters
// allowed after the letter (all compared in upper case).
bool BacktickChar(char u);
bool BacktickLetter(char u);
bool BacktickParamChar(char u);

// Takes c into collection (a backtick code so far, its backtick first, at most 10 characters).
// Text that turns out to be no code is appended to shown and the collection emptied; true when
// c ends a code, with its letter and parameters in code (the collection is empty again).
bool CollectBacktick(std::string& collection, char c, std::string& shown, std::string& code);

// text without its colour codes (backtick codes and ^K[ with its two digits): what it shows on
// a screen.
std::string ShownText(std::string_view text);

// The length of the complete colour codes at the start of text (0 when it starts otherwise).
size_t LeadingCodesEnd(std::string_view text);

}  // namespace bixo::door::texts
