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
#include <string>
#include <string_view>
#include <vector>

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

// Bytes as text for a failure message: printable ASCII as it is, the rest as <XX>.
std::string Visible(std::string_view s);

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
