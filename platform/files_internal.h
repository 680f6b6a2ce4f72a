#pragma once
// The tests' way to a program's command line: the arguments ProgramArguments gives.
#include <string>
#include <vector>

#include <bixo/platform/files.h>

namespace bixo::platform {

// Tests: ProgramArguments gives these instead of the process's own.
void SetProgramArguments(std::vector<std::string> args);

}  // namespace bixo::platform
