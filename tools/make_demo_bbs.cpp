// Writes the demo BBS: a RemoteAccess system directory with one local caller ("Sysop Demo",
// ANSI, 60 minutes, multi-line), for running RapToets without a BBS.
//
//   make_demo_bbs DIR             the tree in DIR with DIR's absolute path as system directory,
//                                 log file and .RAL path: ready to run from anywhere
//   make_demo_bbs --portable DIR  no absolute paths (empty system directory, bare file names):
//                                 works when the door is started inside DIR; this is the form
//                                 committed as demo/bbs, which ./play copies and runs in place
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/lib/bbs_files.h"

int main(int argc, char** argv) {
  bool portable = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--portable") == 0) portable = true;
    else dir = argv[i];
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: make_demo_bbs [--portable] DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string abs;
  if (!portable) {
    abs = std::filesystem::absolute(dir).lexically_normal().string();
    if (abs.back() != '/') abs += '/';
  }
  tools::BbsLayout layout = tools::DemoLayout(abs);
  if (!tools::WriteBbsTree(dir, layout)) {
    std::fprintf(stderr, "make_demo_bbs: cannot write %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
