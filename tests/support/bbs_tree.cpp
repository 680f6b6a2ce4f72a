// A temporary BBS tree: a fresh temporary directory, the generator's files, cleanup in the destructor.
#include "tests/support/bbs_tree.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "door/core/library_state_internal.h"
#include "tests/support/temp_dir.h"

namespace testenv {

namespace fs = std::filesystem;

// Gives a test a private directory and points the process at it: the constructor saves the working
// directory, RA and BIXOOPT, and the destructor puts them back. Between the two, Write turns
// layout into files and Enter moves the process and the library's global Lib there. The file
// helpers prefix dir to a name, so they work whatever the current directory is.
BbsTree::BbsTree() {
  dir = MakeTempDir("bixo-bbs-") + "/";
  oldCwd_ = fs::current_path().string();
  if (const char* v = getenv("RA")) { hadRa_ = true; oldRa_ = v; }
  if (const char* v = getenv("BIXOOPT")) { hadOpt_ = true; oldOpt_ = v; }
  unsetenv("BIXOOPT");
  unsetenv("bixoopt");
  layout = tools::DemoLayout(dir);
}

BbsTree::~BbsTree() {
  std::error_code ec;
  // Moves out before the tree is deleted; the error_code overloads keep the destructor from
  // throwing.
  fs::current_path(oldCwd_, ec);
  if (hadRa_) setenv("RA", oldRa_.c_str(), 1); else unsetenv("RA");
  if (hadOpt_) setenv("BIXOOPT", oldOpt_.c_str(), 1); else unsetenv("BIXOOPT");
  fs::remove_all(dir, ec);
}

void BbsTree::Write() {
  if (!tools::WriteBbsTree(dir, layout)) throw std::runtime_error("cannot write BBS tree " + dir);
}

void BbsTree::Enter(const std::string& sub) {
  std::error_code ec;
  std::string start = sub.empty() ? dir : dir + sub + "/";
  fs::create_directories(start, ec);
  // This overload throws, so a start directory that could not be created above stops the test
  // here.
  fs::current_path(start);
  setenv("RA", dir.c_str(), 1);
  fs::create_directories(dir + "prog", ec);
  auto& lib = bixo::door::core::Lib;
  // The same directory without its final slash: for sub "node1", StartDir ends in "node1/" and
  // StartDirRaw in "node1".
  lib.StartDirRaw = start.substr(0, start.size() - 1);
  lib.StartDir = start;
  lib.ProgramDir = dir + "prog/";
}

bool BbsTree::Exists(const std::string& name) const { return fs::exists(dir + name); }

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> BbsTree::Read(const std::string& name) const {
  std::ifstream f(dir + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string BbsTree::ReadText(const std::string& name) const {
  auto b = Read(name);
  return std::string(b.begin(), b.end());
}

void BbsTree::Put(const std::string& name, const std::string& bytes) const {
  tools::WriteFileBytes(dir + name, bytes.data(), bytes.size());
}

void BbsTree::Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
  tools::WriteFileBytes(dir + name, bytes.data(), bytes.size());
}

void BbsTree::Remove(const std::string& name) const {
  std::error_code ec;
  fs::remove(dir + name, ec);
}

std::vector<std::string> BbsTree::Files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testenv
