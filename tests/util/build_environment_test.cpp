// The tests find the tree they were built from and its build wherever they run from: both
// directories are compiled in.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tree_paths.h"

namespace {

TEST(BuildEnvironment, SourceAndBuildDirectoriesReachTheTests) {
  const std::filesystem::path source = testenv::SourceDir(), build = testenv::BuildDir();
  EXPECT_TRUE(std::filesystem::exists(source / "CMakeLists.txt")) << source;
  EXPECT_TRUE(std::filesystem::exists(build / "CMakeCache.txt")) << build;
}

}  // namespace
