// The oneliners door is built on the library's public face alone: every header of the library
// that it includes is one that README's "Writing a door with the library" lists, and none comes
// from the platform or the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The `path.h` names in the README section's table of headers.
std::set<std::string> ListedHeaders(const std::string& readme) {
  std::set<std::string> out;
  size_t start = readme.find("## Writing a door with the library");
  size_t end = readme.find("\n## ", start + 1);
  std::string section = readme.substr(start, end - start);
  for (size_t at = section.find("| `"); at != std::string::npos; at = section.find("| `", at + 1)) {
    size_t close = section.find('`', at + 3);
    std::string name = section.substr(at + 3, close - at - 3);
    if (name.size() > 2 && name.substr(name.size() - 2) == ".h") out.insert(name);
  }
  return out;
}

TEST(PublicHeaders, TheDoorIncludesOnlyTheListedOnes) {
  const char* src = std::getenv("RAPTOETS_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const std::filesystem::path root(src);
  std::set<std::string> listed = ListedHeaders(ReadAll(root / "README.md"));
  ASSERT_FALSE(listed.empty()) << "README lists no headers";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "oneliners")) {
    ++files;
    std::string text = ReadAll(entry.path());
    for (size_t at = text.find("#include "); at != std::string::npos;
         at = text.find("#include ", at + 1)) {
      char open = text[at + 9];
      if (open != '"' && text.compare(at + 9, 6, "<bixo/") != 0) continue;  // a system header
      size_t close = text.find(open == '"' ? '"' : '>', at + 10);
      std::string name = text.substr(at + 10, close - at - 10);
      if (name.rfind("oneliners/", 0) == 0) continue;
      EXPECT_TRUE(listed.count(name)) << entry.path().filename() << " includes " << name
                                      << ", which is no public header of the library";
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
