#pragma once
// A whole file's bytes for a test to compare: what it holds, or "" when it cannot be read.
#include <string>

namespace testenv {

// The bytes of the file at path, as they are; "" when it is missing or unreadable.
std::string ReadFile(const std::string& path);

}  // namespace testenv
