// Placeholder bodies; the module's owner replaces this file.
#include "platform/wait.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
void WatchFd(int fd) {}
void UnwatchFd(int fd) {}
void AddFlushHook(FlushHook hook) {}
void RunFlushHooks() {}
void WaitForInputOrTick() {}
void SleepMs(unsigned ms) {}
}  // namespace platform
