#pragma once
// Where the tree the tests were built from lies, and its build: compiled in, so a test program
// finds them run from anywhere, by ctest or by hand, with no setting in its environment.
#include <string>

namespace testenv {

// The source tree (where CMakeLists.txt, demo/ and README.md are), without a '/' at the end.
std::string SourceDir();
// The build directory (where raptoets, oneliners and bbs_standin are), without a '/' at the end.
std::string BuildDir();

}  // namespace testenv
