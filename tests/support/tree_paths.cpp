// The source and build directories, as CMake gave them to this file.
#include "tests/support/tree_paths.h"

namespace testenv {

std::string SourceDir() { return BIXO_TEST_SOURCE_DIR; }
std::string BuildDir() { return BIXO_TEST_BUILD_DIR; }

}  // namespace testenv
