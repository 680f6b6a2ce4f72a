#pragma once
// The local keyboard as the BIOS gave it: what the sysop's terminal sends (raw mode) turned into
// BIOS key codes. An ordinary key is its ASCII byte; an extended key is ascii 0 with the PC scan
// code (Up 72, F1 59, Alt-Q 16, ...). Tests script keys directly in the same form. DEL (7Fh)
// is Backspace (8) as on a PC; characters typed in UTF-8 become their CP437 byte (dropped when
// the code page has none); a lone ESC becomes a key when no byte followed it for 50 ms.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace bixo::platform {

struct BiosKey {
  uint8_t ascii = 0;  // 0: extended key, see scan
  uint8_t scan = 0;
};

// Reads keys from the terminal on fd (raw mode, no signals from Ctrl-C); false when not a tty.
bool KeyboardOpen(int fd);
void KeyboardClose();  // terminal modes back; safe from a signal handler
int KeyboardFd();      // -1 when headless
// Around a program run from the door: Suspend puts the terminal's modes back and stops reading
// it; Resume makes it raw again (what was typed for the program is not ours).
void KeyboardSuspend();
void KeyboardResume();

// True when a key waits (takes what the terminal sent so far without blocking).
bool BiosKeyAvailable();
// The next key; blocks until one comes (waiting with WaitForInputOrDue).
BiosKey BiosReadKey();

// Tests: queue keys as BIOS codes; a NUL byte followed by a scan code is an extended key,
// so "\0H" is Up and "\0;" is F1.
void ScriptKeys(std::string_view codes);
// A string literal keeps its NUL bytes: ScriptKeys("\0H") queues Up, not nothing.
template <size_t N>
void ScriptKeys(const char (&codes)[N]) {
  ScriptKeys(std::string_view(codes, N - 1));
}
void ClearKeyboard();

// The translation of terminal bytes into BIOS codes (xterm, Linux console, tmux, screen).
// Feed appends what the terminal sent; keys that are complete come out of Next. A lone ESC
// is held until FlushPending (called when no further byte came in time) makes it a key.
struct KeyDecoder {
  std::string pending;
  std::deque<BiosKey> ready;  // keys made by FlushPending, handed out first
  void Feed(std::string_view bytes);
  bool Next(BiosKey& key);   // false when nothing complete is there
  void FlushPending();       // what is held (a lone ESC) becomes keys
};

}  // namespace bixo::platform
