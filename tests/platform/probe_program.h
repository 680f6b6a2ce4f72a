#pragma once
// Where the console probe program (tests/platform/programs) lies: beside this test program.
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace probe {

inline std::string ProbePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/')) + "/platform/programs/console_probe";
}

// A fresh report file path for one run.
inline std::string ReportPath(const std::string& tag) {
  static int n = 0;
  return testenv::TempRoot() + "/bixo-probe-" + std::to_string(getpid()) + "-" + tag + "-" + std::to_string(n++);
}

}  // namespace probe
