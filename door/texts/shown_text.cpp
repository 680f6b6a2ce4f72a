// The grammar of the backtick codes, shared by the expander and by whoever needs what a text
// shows without acting on its codes.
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

// text without its backtick codes; an unfinished code at the end is no code and shows.
std::string ShownText(std::string_view text) {
  std::string shown, collection, code;
  for (char c : text) {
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
    if (collection.empty() && text[i] != '`') break;
    if (CollectBacktick(collection, text[i], shown, code)) end = i + 1;
    else if (!shown.empty()) break;
  }
  return end;
}

}  // namespace bixo::door::texts
