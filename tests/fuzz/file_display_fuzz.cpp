// The display-file pager: DoorShowFile on a file of the input's bytes, in the sandbox, shown by
// its bare name so the caller's variant is picked, with the caller's keys at the more prompt
// and as stop keys, typed
// while the door waits. Input: flags (bit 0-1: plain, ANSI or AVATAR; bit 2: paging; bit 3: stop
// keys), the caller's screen length, a count of keys and the keys, then the file. A file may
// show itself (^K!SHOW|): nesting ends. The display ends, leaves no display open and no stop
// keys set and no file open, keeps the screen whole and writes nothing.
#include <filesystem>


#include <bixo/door/console/output_channel.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/door/texts/file_display.h>
#include "platform/keyboard.h"
#include "platform/wait.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_env.h"
#include "door/texts/file_display_internal.h"
#include "door/console/output_channel_internal.h"

using namespace bixo::door;

namespace {
// The caller's keys, one each time the door waits (as a caller answers what is shown), then
// Enter a number of times; after that nothing more comes.
std::string keyStream;
size_t keyAt = 0;
void TypeWhenWaiting() {
  if (keyAt < keyStream.size()) bixo::platform::ScriptKeys(keyStream.substr(keyAt++, 1));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const uint8_t screenLength = in.Byte();
  const std::string keys = in.Take(in.Byte());
  const std::string file = in.Rest();
  const fuzz::Graphics g = (flags & 3) == 1 ? fuzz::Graphics::Ansi
                         : (flags & 3) == 2 ? fuzz::Graphics::Avatar
                                            : fuzz::Graphics::Plain;
  fuzz::StartConsole(g);
  const std::string tree = fuzz::Sandbox() + "tree/";
  std::filesystem::create_directory(tree);
  const char* ext = g == fuzz::Graphics::Ansi ? "SHOW.ANS" : g == fuzz::Graphics::Avatar ? "SHOW.AVT" : "SHOW.ASC";
  fuzz::WriteFile(tree + ext, file);
  core::Lib.ProgramDir = tree;
  core::WritableExitInfo().SetU16(core::exitinfo::ScreenLength, screenLength);
  keyStream = keys + std::string(64, '\r');
  keyAt = 0;
  bixo::platform::AddFlushHook(TypeWhenWaiting);
  uint8_t result = 0;
  const std::vector<int> fds = fuzz::OpenDescriptors();
  int code = testenv::RunUntilHalt([&] {
    result = texts::DoorShowFile("SHOW", flags & 8 ? "sS" : "", flags & 4);
  });
  if (code < 0) {
    // Past its end a display returns the key that was waiting, a stop key or any other (and a
    // Ctrl-A typed there reads as "no file").
    const bool typed = (keys + "\r").find(char(result)) != std::string::npos;
    FUZZ_CHECK(result == texts::kShowDone || result == texts::kShowStopped || typed, std::to_string(result));
  }
  // A door that ended on the way (its time ran out) leaves the display as it stood.
  if (code < 0) {
    FUZZ_CHECK(texts::fileDisplay.depth == 0 && !texts::fileDisplay.FileDisplayActive, "display left open");
    FUZZ_CHECK(console::output.StopKeys.empty(), fuzz::Visible(console::output.StopKeys));
  }
  fuzz::CheckDescriptors(fds, code >= 0);
  fuzz::CheckScreen("after the display");
  FUZZ_CHECK(fuzz::ReadFile(tree + ext) == file, "the file changed");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tree)) ++files;
  FUZZ_CHECK(files == 1, "a file was written beside the display file");
  fuzz::StopConsole();
  std::filesystem::remove_all(tree);
  fuzz::CheckSandboxClean();
  return 0;
}
