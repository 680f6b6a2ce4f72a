#pragma once
// Text stored straight into the local screen's cells, as a direct write into video memory: the
// status line and the sysop's prompts on its rows. Never reaches the caller.
#include <string_view>

namespace bixo::door::console {

// Stores s at (x, y), 0-based, in platform::screen.TextAttr; the cursor stays where it is.
void WriteAtDirect(int x, int y, std::string_view s);

}  // namespace bixo::door::console
