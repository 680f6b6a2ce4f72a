// Whole files read in binary, for the tests' comparisons.
#include "tests/support/read_file.h"

#include <fstream>
#include <iterator>

namespace testenv {

// Reads the file to its end.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace testenv
