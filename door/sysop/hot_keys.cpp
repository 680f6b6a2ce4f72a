// Placeholder bodies; the module's owner replaces this file.
#include "door/sysop/hot_keys.h"
#include <cstdlib>
#include <type_traits>

namespace door::sysop {
void InstallSysopKeys() {}
}  // namespace door::sysop
