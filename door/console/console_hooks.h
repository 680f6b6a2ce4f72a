#pragma once
// What the console asks of the layers above it: the text codes of the output channel, the
// session guard and the sysop's status line of every key poll, and the door log. The upper
// layers install them when the library initialises (door::session::InstallLibraryHooks). A
// missing member leaves its part out: bytes pass as they are, codes stand as written, a poll
// runs no guard, the status line stays and the log line is dropped.
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::console {

struct ConsoleHooks {
  // One byte after the AVATAR stage; what is to be sent and drawn in its place.
  std::string (*ExpandTextCode)(uint8_t c) = nullptr;
  // The expansion of one ^F or ^K code as it would be shown (for measuring centred lines).
  std::string (*TextCodeExpansion)(uint8_t ctl, uint8_t code) = nullptr;
  // The session guard, run at the start of every key poll once the door has started.
  void (*RunSessionGuard)() = nullptr;
  // Draws a page of the sysop's status line (the function keys, a restored whole screen).
  void (*ShowStatusLine)(uint8_t page) = nullptr;
  // Appends a line to the door log.
  void (*WriteLog)(std::string_view text) = nullptr;
};

// Installs the hooks (nullptr: none). The table is not copied.
void SetConsoleHooks(const ConsoleHooks* hooks);

// The calls through the installed hooks, with the behaviour above when one is missing.
std::string HookExpandTextCode(uint8_t c);
std::string HookTextCodeExpansion(uint8_t ctl, uint8_t code);
void HookRunSessionGuard();
void HookShowStatusLine(uint8_t page);
void HookWriteLog(std::string_view text);

}  // namespace bixo::door::console
