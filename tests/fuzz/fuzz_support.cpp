// Shared parts of the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fuzz {

namespace fs = std::filesystem;

// Stops the process on a failed check and gives the fuzz targets their input reader, sandbox,
// console capture and BBS tree. A target cuts up its input with Input, then runs the door through
// DoorTree::Run or between StartConsole and StopConsole, and ends with CheckSandboxClean. A
// DoorTree must be out of scope before that last call, or its own files count as strays. The
// sandbox path and the LineSent buffer live as long as the process, so they carry over from one
// input to the next. Fail aborts, so no destructor runs after it.
void Fail(const char* file, int line, const char* what, const std::string& more) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, more.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Input::Take(size_t n) {
  // The inner min keeps the subtraction from wrapping below zero. With 10 bytes and pos_ at 8,
  // Take(5) gives 2 bytes and the next call gives an empty string.
  n = std::min(n, size_ - std::min(pos_, size_));
  std::string s(reinterpret_cast<const char*>(data_) + pos_, n);
  pos_ += n;
  return s;
}

std::string Input::Until(uint8_t sep) {
  std::string s;
  // With ',' as sep, "a,,b" gives "a", "" and "b". An empty result can therefore mean an empty
  // piece or the end of the input; Empty() tells the end.
  while (pos_ < size_) {
    uint8_t b = data_[pos_++];
    if (b == sep) break;
    s.push_back(char(b));
  }
  return s;
}

const std::string& Sandbox() {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string base = (t && *t) ? t : "/tmp";
    std::string tmpl = base + "/bixo-fuzz-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so from here on tmpl holds the real
    // directory.
    if (!mkdtemp(tmpl.data())) Fail(__FILE__, __LINE__, "mkdtemp", tmpl);
    std::string d = tmpl + "/";
    fs::create_directory(d + "cwd");
    setenv("TMPDIR", tmpl.c_str(), 1);
    // Removed when the run ends normally; a crash leaves it for a look.
    static struct Remover {
      // Holds its own copy of the path: this object is finished before dir is, so at exit dir is
      // destroyed first.
      std::string path;
      ~Remover() { std::error_code ec; fs::remove_all(path, ec); }
    } remover{d};
    return d;
  }();
  return dir;
}

void CheckSandboxClean() {
  const std::string& box = Sandbox();
  if (chdir((box + "cwd").c_str()) != 0) Fail(__FILE__, __LINE__, "chdir to the sandbox", box);
  std::string stray;
  // The cwd entry itself is skipped but still walked into, so a file left inside it is reported
  // too.
  for (const auto& e : fs::recursive_directory_iterator(box))
    if (e.path() != fs::path(box + "cwd")) stray += e.path().string() + "\n";
  if (!stray.empty()) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(box))
      if (e.path() != fs::path(box + "cwd")) fs::remove_all(e.path(), ec);
    for (const auto& e : fs::directory_iterator(box + "cwd")) fs::remove_all(e.path(), ec);
    Fail(__FILE__, __LINE__, "nothing left outside the input's tree", stray);
  }
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // A failed open shows up here as well, since the stream stays in its failed state through the
  // write.
  if (!out) Fail(__FILE__, __LINE__, "write", path);
}

// A file that is missing or cannot be opened reads as an empty string, not as a failure.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) fds.push_back(std::stoi(e.path().filename()));
  // CheckDescriptors passes these lists to set_difference, which needs both sorted.
  std::sort(fds.begin(), fds.end());
  return fds;
}

void CheckDescriptors(const std::vector<int>& before, bool ended) {
  std::vector<int> now = OpenDescriptors(), added;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
  // The listing's own descriptor is gone again by now.
  std::vector<int> open;
  for (int fd : added)
    if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
  if (ended) {
    // The fuzz process lives on after a halted door, so descriptors left here would pile up over
    // the inputs.
    for (int fd : open) close(fd);
    return;
  }
  FUZZ_CHECK(open.empty(), std::to_string(open.size()) + " descriptors left open");
}

}  // namespace fuzz

// The console side (kept apart from the rest above only by its includes).
#include <bixo/door/console/output_channel.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/link/fossil.h"
#include "platform/screen.h"
#include "tests/support/test_env.h"

namespace fuzz {

std::string& LineSent() {
  static std::string s;
  return s;
}

static void CaptureChar(uint8_t c) { LineSent().push_back(char(c)); }

void StartConsole(Graphics g) {
  testenv::StartCapturedDoor(g == Graphics::Ansi, g == Graphics::Avatar, CaptureChar);
  // Cleared after the start, so LineSent holds only what the target itself causes to be sent.
  LineSent().clear();
}

void StopConsole() {
  testenv::StopCapturedDoor();
  LineSent().clear();
}

void CheckScreen(const char* where) {
  const bixo::platform::ScreenState& s = bixo::platform::screen;
  std::string at = std::string(where) + ": window " + std::to_string(s.winLeft) + "," +
                   std::to_string(s.winTop) + "-" + std::to_string(s.winRight) + "," +
                   std::to_string(s.winBottom) + " cursor " + std::to_string(s.cursorX) + "," +
                   std::to_string(s.cursorY);
  FUZZ_CHECK(s.winLeft >= 1 && s.winTop >= 1 && s.winRight <= bixo::platform::kScreenCols &&
                 s.winBottom <= bixo::platform::kScreenRows && s.winLeft <= s.winRight &&
                 s.winTop <= s.winBottom,
             at);
  // The cursor is held against the window's edges in whole-screen coordinates counted from 1, not
  // relative to the window.
  FUZZ_CHECK(s.cursorX >= s.winLeft && s.cursorX <= s.winRight && s.cursorY >= s.winTop &&
                 s.cursorY <= s.winBottom,
             at);
}

}  // namespace fuzz

// The BBS tree side.
#include <algorithm>

#include "door/session/door_lifecycle_internal.h"
#include "door/session/library_hooks.h"
#include <bixo/platform/exit.h>

namespace fuzz {

DoorTree::DoorTree() {
  // Called for its effect: TMPDIR must point into the sandbox before the BbsTree is made.
  Sandbox();
  testenv::ResetDoor();
  tree = new testenv::BbsTree;
  tree->Write();
}

DoorTree::~DoorTree() {
  delete tree;
  testenv::ResetDoor();
}

// Call it before Run, which takes the snapshots that the later checks compare with.
void DoorTree::Put(const std::string& name, std::string bytes) {
  using namespace bixo::door::core;
  if (name == "CONFIG.RA") {
    auto put = [&](Field f, const std::string& s) {
      // An input too short to hold the whole field is left as it is. Otherwise the field gets a
      // length byte and then the characters, and the input's bytes after them stay.
      if (bytes.size() < f.offset + f.Size()) return;
      bytes[f.offset] = char(s.size());
      std::copy(s.begin(), s.end(), bytes.begin() + f.offset + 1);
    };
    put(raconfig::SystemDir, tree->dir);
    put(raconfig::LogFileName, tree->dir + "RA.LOG");
    put(raconfig::SemaphoreDir, "");
  }
  if (name == "EXITINFO.BBS") {
    const Field baud = exitinfo::BaudRate;
    for (size_t i = baud.offset; i < baud.offset + baud.Size() && i < bytes.size(); ++i) bytes[i] = 0;
  }
  tree->Put(name, bytes);
}

int DoorTree::Run(bool start, const std::function<void()>& body) {
  // Read after Put has zeroed the baud field and before the door starts, so the comparison is with
  // the bytes the door really gets.
  exitInfoBefore = ReadFile(tree->Path("EXITINFO.BBS"));
  filesBefore = tree->Files();
  bixo::door::session::InitDoorLibrary();
  tree->Enter();
  return testenv::RunUntilHalt([&] {
    if (start) bixo::door::session::DoorStart();
    if (body) body();
    // A body that returns still ends as a halt with code 0; file_display_fuzz, which has no such
    // call, takes a negative code to mean that the body returned.
    bixo::platform::Halt(0);
  });
}

void DoorTree::CheckExitInfoWrittenBack(std::initializer_list<bixo::door::core::Field> extra) {
  using namespace bixo::door::core;
  const std::string after = ReadFile(tree->Path("EXITINFO.BBS"));
  const std::string& before = exitInfoBefore;
  FUZZ_CHECK(after.size() == std::max(before.size(), exitinfo::kSize),
             std::to_string(before.size()) + " -> " + std::to_string(after.size()));
  // One flag for each byte of the record, true where the door may change it.
  std::vector<bool> free(exitinfo::kSize, false);
  auto mark = [&](const Field& f) {
    // A field can be an array, so each of its count elements is marked.
    for (int i = 0; i < f.count; ++i)
      for (size_t b = 0; b < f.Size(); ++b) free[f[i].offset + b] = true;
  };
  for (const Field& f : {exitinfo::TimeOfCreation, exitinfo::TimeLeft, exitinfo::StatusLinePage,
                         exitinfo::ElapsedToday, exitinfo::LanguageNumber})
    mark(f);
  for (const Field& f : extra) mark(f);
  for (size_t i = 0; i < after.size(); ++i) {
    if (i < exitinfo::kSize && free[i]) continue;
    // Bytes the door added to a short file must be zero, unless they lie in a free field.
    const char want = i < before.size() ? before[i] : '\0';
    FUZZ_CHECK(after[i] == want, "EXITINFO.BBS byte " + std::to_string(i) + " changed");
  }
}

void DoorTree::CheckOnlyDoorFilesAdded() {
  // Looks only at names that are new since Run; a file removed or changed is not noticed here.
  for (const std::string& f : tree->Files()) {
    if (std::find(filesBefore.begin(), filesBefore.end(), f) != filesBefore.end()) continue;
    std::string up = f;
    for (char& c : up) c = char(std::toupper(uint8_t(c)));
    // The name is compared in capitals, and USERDOES. must stand at its start: "userdoes.1"
    // passes, "xuserdoes.1" fails.
    FUZZ_CHECK(up == "RA.LOG" || up.rfind("USERDOES.", 0) == 0 || up == "PROG", f);
  }
}

}  // namespace fuzz
