// Test names out of any text, for the rows of parameterized tests.
#include "tests/support/case_names.h"

#include <cstdio>

namespace testenv {

std::string CaseName(std::string_view text) {
  if (text.empty()) return "empty";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      out.push_back(char(c));
    } else if (c == ' ') {
      out.push_back('_');
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "_%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace testenv
