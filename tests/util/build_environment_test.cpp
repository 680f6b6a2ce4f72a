// ctest hands every test the build and source directories; both must arrive (a property value
// with a ";" in it once lost the second one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(BuildEnvironment, SourceAndBuildDirectoriesReachTheTests) {
  const char* build = std::getenv("RAPTOETS_BUILD_DIR");
  const char* source = std::getenv("RAPTOETS_SOURCE_DIR");
  if (!build && !source) GTEST_SKIP() << "not started by ctest";
  ASSERT_NE(build, nullptr);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(source) / "CMakeLists.txt")) << source;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(build) / "CMakeCache.txt")) << build;
}

}  // namespace
