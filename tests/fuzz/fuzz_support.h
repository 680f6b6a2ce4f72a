#pragma once
// What every fuzz target shares: a check that stops the run with a message (libFuzzer counts it
// as a crash and keeps the input), a reader that takes parameters off the front of an input,
// and a sandbox directory that holds every file a target writes.
//
// The sandbox is one private directory made at the first input; TMPDIR points into it, so the
// BBS trees and temporary files of the test support land there too, and the process works in
// its subdirectory cwd/. After each input a target calls CheckSandboxClean: the sandbox must
// hold nothing but the empty cwd/, so a file written outside the tree a target made (beside it,
// or relative to a directory the door changed to) is found.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/visible.h"

namespace fuzz {

[[noreturn]] void Fail(const char* file, int line, const char* what, const std::string& more);

#define FUZZ_CHECK(cond, more)                                           \
  do {                                                                   \
    if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond, (more));        \
  } while (0)

// Takes values off the front of an input; past the end every value is 0 and every string empty.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t U16() { uint16_t lo = Byte(); return uint16_t(lo | (Byte() << 8)); }
  // At most n bytes.
  std::string Take(size_t n);
  // Up to the next byte sep (taken, not returned) or the end.
  std::string Until(uint8_t sep);
  std::string Rest() { return Take(size_ - pos_); }
  bool Empty() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The sandbox (absolute, ends in '/'); made, with TMPDIR pointed at it, on the first call.
const std::string& Sandbox();
// Back to the sandbox's cwd/, then fails when anything but the empty cwd/ is in the sandbox.
void CheckSandboxClean();
// Writes bytes to path, replacing the file.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The process's open file descriptors, sorted.
std::vector<int> OpenDescriptors();
// Descriptors opened since before: fails when the door returned normally (ended is false) and
// left any open; closes them when it ended on the way (a real door's end closes them all).
void CheckDescriptors(const std::vector<int>& before, bool ended);

using testenv::Visible;

}  // namespace fuzz

namespace fuzz {

enum class Graphics { Plain, Ansi, Avatar };

// A fresh library on the fake clock, started as DoorStart leaves a local session with the
// given graphics, the output channel installed, and what the line would be sent collected in
// LineSent() instead.
void StartConsole(Graphics g);
void StopConsole();
std::string& LineSent();

// The local screen must hold: full window, cursor inside it. Fails with where.
void CheckScreen(const char* where);

}  // namespace fuzz

#include <bixo/door/core/ra_records.h>
#include "tests/support/bbs_tree.h"

namespace fuzz {

// A demo BBS tree in the sandbox for one input, entered with a fresh library; its files as the
// test support writes them, then the ones a target replaces. Removed at scope end, after which
// CheckSandboxClean finds whatever the door wrote outside it.
struct DoorTree {
  DoorTree();  // ResetDoor; tree made, written; nothing entered yet
  ~DoorTree();
  // Replaces a file; CONFIG.RA keeps the tree as its system and log paths, EXITINFO.BBS
  // keeps a local session (no line is opened).
  void Put(const std::string& name, std::string bytes);
  // InitDoorLibrary, enter the tree, run body (DoorStart first when start) inside
  // RunUntilHalt, the door ended with Halt(0) if body returns; the exit code.
  int Run(bool start, const std::function<void()>& body = {});
  // EXITINFO.BBS as written back must equal what it was before, byte for byte but for the
  // fields the door may change (the time, the status line page, the language it fell back
  // to, and extra), a shorter file
  // grown to the record's length, a longer one's tail kept.
  void CheckExitInfoWrittenBack(std::initializer_list<bixo::door::core::Field> extra = {});
  // Only files the door writes were added to the tree (its log, the node's UserDoes file).
  void CheckOnlyDoorFilesAdded();

  testenv::BbsTree* tree;
  std::string exitInfoBefore;
  std::vector<std::string> filesBefore;
};

}  // namespace fuzz
