// A small program on the local console for the terminal tests: it opens the display and the
// keyboard, shows what it is asked to, and ends in the way it is told to.
//   console_probe <mode> <report file>
// Modes that end the program after one key: normal (return from main), halt (Halt 3),
// runerror (RunError 201), segv (a null write), abort. Modes term and hup wait for keys until
// the signal comes. Mode display draws all 256 glyphs in many colours and ends after a key.
// Mode keys shows the last key it read as text ("key 3: 0:72" for Up) until it reads q.
// The report file gets "pid N" at the start and "chain code=C rt=R" from the exit procedure.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display.h"
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/wait.h"

namespace {

std::string reportPath;

// Appends one line to the report file.
void Report(const std::string& line) {
  int fd = open(reportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  std::string l = line + "\n";
  ssize_t w = write(fd, l.data(), l.size());
  (void)w;
  close(fd);
}

void ReportChain() {
  Report("chain code=" + std::to_string(bixo::platform::exitState.ExitCode) +
         " rt=" + std::to_string(bixo::platform::exitState.runtimeError ? 1 : 0));
}

// Draws every CP437 byte on rows 1-8, 32 per row, each in its own attribute.
void DrawGlyphs() {
  for (int b = 0; b < 256; ++b) {
    bixo::platform::Cell& c = bixo::platform::CellAt(b % 32, b / 32);
    c.ch = static_cast<uint8_t>(b);
    c.attr = static_cast<uint8_t>((b * 37 + 11) & 0xFF);
  }
}

// Text of a key: the character, or 0:scan.
std::string KeyText(const bixo::platform::BiosKey& k) {
  if (k.ascii == 0) return "0:" + std::to_string(k.scan);
  if (k.ascii < 32 || k.ascii == 127) return "^" + std::to_string(k.ascii);
  return std::string(1, static_cast<char>(k.ascii));
}

int* volatile nowhere = nullptr;

__attribute__((no_sanitize("undefined"))) void WriteNowhere() { *nowhere = 1; }

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The program's own crash handler must see the fault, as it does without the sanitizer.
extern "C" const char* __asan_default_options() { return "allow_user_segv_handler=1"; }
#endif

namespace {

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  reportPath = argv[2];
  bixo::platform::InstallEndOfProgram();
  bixo::platform::exitState.ExitProc = ReportChain;
  Report("pid " + std::to_string(getpid()));
  bixo::platform::DisplayOpen(1);
  bixo::platform::KeyboardOpen(0);

  bixo::platform::screen.TextAttr = 0x1F;
  bixo::platform::ClrScr();
  if (mode == "display") DrawGlyphs();
  bixo::platform::GotoXY(1, 12);
  bixo::platform::screen.TextAttr = 0x0E;
  bixo::platform::ConsoleWrite("PROBE READY " + mode);
  bixo::platform::GotoXY(5, 14);
  bixo::platform::RunFlushHooks();
  bixo::platform::DisplayFlush();

  if (mode == "keys") {
    bixo::platform::GotoXY(1, 15);
    bixo::platform::screen.TextAttr = 0x07;
    for (int n = 1;; ++n) {
      bixo::platform::BiosKey k = bixo::platform::BiosReadKey();
      if (k.ascii == 'q') break;
      bixo::platform::GotoXY(1, 15);
      bixo::platform::ClrEol();
      bixo::platform::ConsoleWrite("key " + std::to_string(n) + ": " + KeyText(k));
    }
    return 0;
  }
  if (mode == "term" || mode == "hup") {
    while (true) bixo::platform::BiosReadKey();
  }
  bixo::platform::BiosReadKey();
  if (mode == "halt") bixo::platform::Halt(3);
  if (mode == "runerror") bixo::platform::RunError(201);
  if (mode == "segv") WriteNowhere();
  if (mode == "abort") std::abort();
  return 0;
}
