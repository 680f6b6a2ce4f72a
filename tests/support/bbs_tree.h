#pragma once
// A temporary RemoteAccess system directory built with the demo BBS generator, for tests.
//
//   testenv::BbsTree bbs;                 // a fresh empty directory under $TMPDIR, nothing written
//   bbs.layout.multiLine = false;           // change any field value of tools::BbsLayout ...
//   bbs.layout.writeModem = false;          // ... or leave files out
//   bbs.Write();                          // writes CONFIG.RA, EXITINFO.BBS, ... into bbs.dir
//   bbs.Enter();                          // cd there, RA=dir, Lib's directories set
//   ... run the door ...
//   bbs.Read("EXITINFO.BBS"), bbs.Put("PAGESTAT.RA", "2\r\n"), bbs.Exists("UserDoes.1")
//
// By default CONFIG.RA names the tree itself (absolute path) as the system directory and
// dir + "RA.LOG" as the log; LANGUAGE.RA names dir + "ENGLISH.RAL". Enter() points
// Lib.ProgramDir at dir + "prog/" (created), so the program's directory is empty unless a test
// puts files there. The constructor unsets BIXOOPT; the destructor goes back to the directory the
// test started in, restores RA and BIXOOPT, and removes the tree. Call testenv::ResetDoor() and
// bixo::door::session::InitDoorLibrary() before Enter(): both set the library's directories.
// Enter("node1") makes the subdirectory node1/ (created) the start directory instead, as the
// node directory of a multi-line system.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/bbs_files.h"
#include "door/core/library_state_internal.h"

namespace testenv {

class BbsTree {
 public:
  BbsTree();
  ~BbsTree();
  BbsTree(const BbsTree&) = delete;
  BbsTree& operator=(const BbsTree&) = delete;

  std::string dir;        // absolute, ends in '/'
  tools::BbsLayout layout;    // field values; defaults as above

  // Writes every file that layout asks for (the paths in layout as they stand).
  void Write();
  // Makes dir (or its subdirectory sub) the current directory and the door's start directory.
  void Enter(const std::string& sub = "");

  std::string Path(const std::string& name) const { return dir + name; }
  bool Exists(const std::string& name) const;
  std::vector<uint8_t> Read(const std::string& name) const;
  std::string ReadText(const std::string& name) const;
  void Put(const std::string& name, const std::string& bytes) const;
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void Remove(const std::string& name) const;
  // Names of the files in dir (not recursive), sorted.
  std::vector<std::string> Files() const;

 private:
  std::string oldCwd_;
  std::string oldRa_, oldOpt_;
  bool hadRa_ = false, hadOpt_ = false;
};

}  // namespace testenv
