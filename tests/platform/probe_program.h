#pragma once
// Where the probe programs (tests/platform/programs) lie: beside the test programs, which are
// all in the build's tests/ directory.
#include <unistd.h>

#include <string>

namespace probe {

inline std::string ProgramsDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/')) + "/platform/programs/";
}

inline std::string ProbePath() { return ProgramsDir() + "console_probe"; }
// The program the shell tests run: it records what it was given (see run_probe.cpp).
inline std::string RunProbePath() { return ProgramsDir() + "run_probe"; }

// A fresh report file path for one run.
inline std::string ReportPath(const std::string& tag) {
  static int n = 0;
  return "/tmp/bixo-probe-" + std::to_string(getpid()) + "-" + tag + "-" + std::to_string(n++);
}

}  // namespace probe
