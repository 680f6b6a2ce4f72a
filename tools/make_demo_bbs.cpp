// Writes the demo BBS: a RemoteAccess system directory with one local caller ("Sysop Demo",
// ANSI, 60 minutes, multi-line), for running RapToets without a BBS.
//
//   make_demo_bbs DIR             the tree in DIR with DIR's absolute path as system directory,
//                                 log file and .RAL path: ready to run from anywhere
//   make_demo_bbs --portable DIR  no absolute paths (empty system directory, bare file names):
//                                 works when the door is started inside DIR; this is the form
//                                 committed as demo/bbs, which ./play copies and runs in place
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/bbs_files.h"
#include <bixo/util/command_line.h>
#include <bixo/version.h>

namespace {

constexpr bixo::util::ProgramText kProgram{
    "make_demo_bbs", "make_demo_bbs [--portable] DIR",
    "Writes a demo RemoteAccess BBS with one local caller into DIR, for running RapToets\n"
    "without a BBS.\n"
    "\n"
    "  --portable  no absolute paths: the door must be started inside DIR\n"
    "  --help      show this text\n"
    "  --version   show the version\n",
    BIXO_VERSION};

// Prints an answer and gives its exit code.
int Answer(const bixo::util::CommandLineAnswer& a) {
  std::fputs(a.out.c_str(), stdout);
  std::fputs(a.err.c_str(), stderr);
  return a.code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool portable = false, operands = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    operands = operands || a == "--";
    if (a == "--portable" && !operands) portable = true;
    else args.push_back(a);
  }
  bixo::util::CommandLineAnswer answer = bixo::util::AnswerCommandLine(args, kProgram);
  if (answer.done) return Answer(answer);
  if (!args.empty() && args[0] == "--") args.erase(args.begin());
  if (args.size() != 1 || args[0].empty())
    return Answer(bixo::util::UsageError(kProgram, args.empty() ? "no DIR given" : "one DIR only"));
  const std::string dir = args[0];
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
