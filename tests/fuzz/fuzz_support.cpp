// Shared parts of the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fuzz {

namespace fs = std::filesystem;

void Fail(const char* file, int line, const char* what, const std::string& more) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, more.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Input::Take(size_t n) {
  n = std::min(n, size_ - std::min(pos_, size_));
  std::string s(reinterpret_cast<const char*>(data_) + pos_, n);
  pos_ += n;
  return s;
}

std::string Input::Until(uint8_t sep) {
  std::string s;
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
    if (!mkdtemp(tmpl.data())) Fail(__FILE__, __LINE__, "mkdtemp", tmpl);
    std::string d = tmpl + "/";
    fs::create_directory(d + "cwd");
    setenv("TMPDIR", tmpl.c_str(), 1);
    // Removed when the run ends normally; a crash leaves it for a look.
    static struct Remover {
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
  if (!out) Fail(__FILE__, __LINE__, "write", path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Visible(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out.push_back(char(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace fuzz

// The console side (kept apart from the rest above only by its includes).
#include "door/console/output_channel.h"
#include "door/core/library_state.h"
#include "door/core/ra_records.h"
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
  testenv::ResetDoor();
  auto& lib = door::core::Lib;
  lib = door::core::LibraryState{};
  lib.DoorStarted = true;
  lib.LocalMode = true;
  lib.AnsiMode = g == Graphics::Ansi;
  lib.AvatarMode = g == Graphics::Avatar;
  door::core::ExitInfo().SetStatusLinePage(10);
  door::core::ExitInfo().SetTimeLeft(120);
  door::link::fossil.SendCharHook = CaptureChar;
  door::console::InstallDoorOutput();
  LineSent().clear();
}

void StopConsole() {
  door::console::RemoveDoorOutput();
  door::link::fossil.SendCharHook = nullptr;
  LineSent().clear();
}

void CheckScreen(const char* where) {
  const platform::ScreenState& s = platform::screen;
  std::string at = std::string(where) + ": window " + std::to_string(s.winLeft) + "," +
                   std::to_string(s.winTop) + "-" + std::to_string(s.winRight) + "," +
                   std::to_string(s.winBottom) + " cursor " + std::to_string(s.cursorX) + "," +
                   std::to_string(s.cursorY);
  FUZZ_CHECK(s.winLeft >= 1 && s.winTop >= 1 && s.winRight <= platform::kScreenCols &&
                 s.winBottom <= platform::kScreenRows && s.winLeft <= s.winRight &&
                 s.winTop <= s.winBottom,
             at);
  FUZZ_CHECK(s.cursorX >= s.winLeft && s.cursorX <= s.winRight && s.cursorY >= s.winTop &&
                 s.cursorY <= s.winBottom,
             at);
}

}  // namespace fuzz
