// The end of the program's test hooks, kept out of the installed libbixo.a: the hook that
// replaces leaving the process, and the lines kept for below the screen.
#include "platform/exit_internal.h"

namespace bixo::platform {

// Replaces leaving the process after the chain (tests); nullptr restores the default.
void SetTerminateHook(TerminateHook hook) { endState.hook = hook; }

// The lines kept for below the screen so far.
std::vector<std::string> ReportsBelowScreen() { return endState.reports; }

}  // namespace bixo::platform
