// The grammar of the backtick codes, shared by the expander and by whoever needs what a text
// shows without acting on its codes; and the one rule for the colour codes a prompt can carry
// (its own colour byte, which GetPrompt makes a backtick code, a backtick code, a ^K[ code):
// a value made of a prompt drops them, a prompt written as a text of its own keeps them.
#include "door/texts/shown_text.h"

#include <bixo/util/text_helpers.h>

namespace bixo::door::texts {

namespace {
constexpr size_t kBacktickMax = 10;
}  // namespace

// Characters that may follow the backtick of a code.
bool BacktickChar(char u) {
  return u == '$' || u == '+' || u == ',' || u == '-' || (u >= '0' && u <= '9') || u == ':' ||
         (u >= 'A' && u <= 'H') || u == 'L' || u == 'P' || u == 'S' || u == 'U' || u == 'X' ||
         u == 'Y' || u == '`';
}

// The code letters.
bool BacktickLetter(char u) {
  return (u >= 'A' && u <= 'H') || u == 'L' || u == 'P' || u == 'S' || u == 'U' || u == 'X' ||
         u == 'Y';
}

// Characters allowed after the letter.
bool BacktickParamChar(char u) {
  return u == '$' || u == '+' || u == ',' || u == '-' || (u >= '0' && u <= '9') || u == ':' ||
         (u >= 'A' && u <= 'F');
}

// One character into a backtick collection; see the header.
bool CollectBacktick(std::string& collection, char c, std::string& shown, std::string& code) {
  const char u = util::UpCaseChar(c);
  if (!BacktickChar(u)) {
    shown += collection;
    shown += c;
    collection.clear();
    return false;
  }
  if (collection.size() < kBacktickMax) collection.push_back(c);
  const size_t len = collection.size();
  const char last = util::UpCaseChar(collection.back());
  if ((len == 2 && !BacktickLetter(last)) || (len > 2 && !BacktickParamChar(last))) {
    shown += collection == "``" ? "`" : collection;
    collection.clear();
    return false;
  }
  if (c != ':') return false;
  code = collection.substr(1);
  collection.clear();
  if (!code.empty() && code.back() == ':') code.pop_back();
  return true;
}

namespace {

constexpr char kCtrlK = '\x0B';
constexpr size_t kColourCodeSize = 4;   // ^K [ and two hexadecimal digits

// Whether text holds a ^K[ colour code at at (or what is left of one at its end).
bool ColourCodeAt(std::string_view text, size_t at) {
  return text[at] == kCtrlK && (at + 1 == text.size() || text[at + 1] == '[');
}

}  // namespace

// text without its colour codes; an unfinished backtick code at the end is no code and shows,
// an unfinished ^K[ shows nothing (the expander would take what follows as its digits).
std::string ShownText(std::string_view text) {
  std::string shown, collection, code;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (collection.empty() && ColourCodeAt(text, i)) {
      i += kColourCodeSize - 1;
      continue;
    }
    if (c == '`' || !collection.empty())
      CollectBacktick(collection, c, shown, code);
    else
      shown += c;
  }
  return shown + collection;
}

// The length of the complete codes at the start of text.
size_t LeadingCodesEnd(std::string_view text) {
  size_t end = 0;
  std::string collection, shown, code;
  for (size_t i = 0; i < text.size(); ++i) {
    if (collection.empty() && ColourCodeAt(text, i)) {
      if (i + kColourCodeSize > text.size()) break;
      i += kColourCodeSize - 1;
      end = i + 1;
      continue;
    }
    if (collection.empty() && text[i] != '`') break;
    if (CollectBacktick(collection, text[i], shown, code)) end = i + 1;
    else if (!shown.empty()) break;
  }
  return end;
}

}  // namespace bixo::door::texts
