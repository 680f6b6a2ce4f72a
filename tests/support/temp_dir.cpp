// Temporary directories under $TMPDIR (else /tmp), made with mkdtemp.
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testenv {

namespace fs = std::filesystem;

std::string TempRoot() {
  const char* env = getenv("TMPDIR");
  std::string root = env && *env ? env : "/tmp";
  // Tests change directory, so a relative TMPDIR is taken from where the test started.
  root = fs::absolute(root).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string MakeTempDir(const std::string& prefix) {
  std::string tmpl = TempRoot() + "/" + prefix + "XXXXXX";
  if (!mkdtemp(tmpl.data()))
    throw std::runtime_error("cannot make a temporary directory " + tmpl + ": " + std::strerror(errno));
  return tmpl;
}

TempDir::TempDir(const std::string& prefix) : path(MakeTempDir(prefix) + "/") {}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

}  // namespace testenv
