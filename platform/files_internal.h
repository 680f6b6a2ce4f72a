#pragma once
// The tests' way to a program's command line: the arguments ProgramArguments gives.
#include <string>
#include <vector>

#include <bixo/platform/files.h>

namespace bixo::platform {

// Tests: ProgramArguments gives these instead of the process's own.
void SetProgramArguments(std::vector<std::string> args);

// The arguments a test set, when it did.
struct ArgumentsState {
  bool set = false;
  std::vector<std::string> args;
};
extern ArgumentsState arguments;

}  // namespace bixo::platform
