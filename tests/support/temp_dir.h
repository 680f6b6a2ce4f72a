#pragma once
// Temporary files and directories for tests, all under one root: $TMPDIR when it is set, else
// /tmp, so a run can be pointed at a roomier or private place.
//
//   std::string d = testenv::MakeTempDir("bixo-files-");   // a fresh empty directory, no '/' at the end
//   testenv::TempDir tmp("raptoets_e2e.");                  // the same, removed at scope end; tmp.path ends in '/'
//   testenv::TempRoot() + "/bixo-tmux-1.sock"               // for a file of a name of one's own
#include <string>

namespace testenv {

// The directory temporary files go in: $TMPDIR when set and not empty, else /tmp; absolute,
// without a '/' at the end.
std::string TempRoot();

// Makes a new directory, private to the caller, named prefix + six random characters under
// TempRoot(); its path without a '/' at the end. Throws std::runtime_error when it cannot.
std::string MakeTempDir(const std::string& prefix);

// A directory from MakeTempDir, removed with everything in it when it goes out of scope.
struct TempDir {
  explicit TempDir(const std::string& prefix = "bixo-");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;  // ends in '/'
};

}  // namespace testenv
