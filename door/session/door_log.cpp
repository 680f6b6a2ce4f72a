// Placeholder bodies; the module's owner replaces this file.
#include "door/session/door_log.h"
#include <cstdlib>
#include <type_traits>

namespace door::session {
int WriteLog(std::string_view text) { return {}; }
}  // namespace door::session
