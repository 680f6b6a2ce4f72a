// Placeholder bodies; the module's owner replaces this file.
#include "door/sysop/status_line.h"
#include <cstdlib>
#include <type_traits>

namespace door::sysop {
void DrawStatusLine(uint8_t page) {}
uint8_t CallerAge() { return {}; }
void BuildStatusPage(int page, std::string& line1, std::string& line2) {}
uint8_t StatusAttr() { return {}; }
uint8_t HighlightAttr() { return {}; }
}  // namespace door::sysop
