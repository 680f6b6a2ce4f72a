// Placeholder bodies; the module's owner replaces this file.
#include "platform/exit.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
ExitState exitState;
void InstallEndOfProgram() {}
[[noreturn]] void Halt(int code) { std::abort(); }
[[noreturn]] void RunError(int code) { std::abort(); }
void CheckPendingSignals() {}
void SetTerminateHook(TerminateHook hook) {}
void ResetEndOfProgram() {}
}  // namespace platform
