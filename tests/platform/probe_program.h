#pragma once
// Where the probe programs (tests/platform/programs) lie: beside the test programs, which are
// all in the build's tests/ directory.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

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

// A fresh report file path for one run, under TMPDIR like every test's files.
inline std::string ReportPath(const std::string& tag) {
  static int n = 0;
  return testenv::TempRoot() + "/bixo-probe-" + std::to_string(getpid()) + "-" + tag + "-" + std::to_string(n++);
}

// The lines of a run probe's report ("key value" each), and the values of one key.
inline std::vector<std::string> ReportLines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

inline std::vector<std::string> Fields(const std::vector<std::string>& lines, const std::string& key) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(key + " ", 0) == 0) out.push_back(l.substr(key.size() + 1));
  return out;
}

// The first value of key, "" when there is none.
inline std::string Field(const std::vector<std::string>& lines, const std::string& key) {
  auto all = Fields(lines, key);
  return all.empty() ? "" : all.front();
}

inline bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace probe
