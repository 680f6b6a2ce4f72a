// The program's command line as a test gives it, kept out of the installed libbixo.a.
#include "platform/files_internal.h"

#include <utility>

namespace bixo::platform {

// ProgramArguments gives these from now on.
void SetProgramArguments(std::vector<std::string> args) {
  arguments.set = true;
  arguments.args = std::move(args);
}

}  // namespace bixo::platform
