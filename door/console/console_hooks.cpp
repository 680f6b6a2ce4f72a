// The console's hooks into the layers above it: one installed table. They
// are wiring, not state, so the console's resets keep them.
#include "door/console/console_hooks.h"
#include "platform/module_state.h"

namespace bixo::door::console {

namespace {

const ConsoleHooks* hooks = nullptr;
BIXO_STATE(hooks);

}  // namespace

// Remembers the table the upper layers installed.
void SetConsoleHooks(const ConsoleHooks* table) {
  hooks = table;
}

// The text-code expander's output for one byte; the byte itself without one.
std::string HookExpandTextCode(uint8_t c) {
  if (hooks && hooks->ExpandTextCode) return hooks->ExpandTextCode(c);
  return std::string(1, char(c));
}

// The shown form of one code; the code as written without an expander.
std::string HookTextCodeExpansion(uint8_t ctl, uint8_t code) {
  if (hooks && hooks->TextCodeExpansion) return hooks->TextCodeExpansion(ctl, code);
  return std::string{char(ctl), char(code)};
}

// Runs the session guard when one is installed.
void HookRunSessionGuard() {
  if (hooks && hooks->RunSessionGuard) hooks->RunSessionGuard();
}

// Draws a status-line page when a status line is installed.
void HookShowStatusLine(uint8_t page) {
  if (hooks && hooks->ShowStatusLine) hooks->ShowStatusLine(page);
}

// Logs a line when a log is installed.
void HookWriteLog(std::string_view text) {
  if (hooks && hooks->WriteLog) hooks->WriteLog(text);
}

}  // namespace bixo::door::console
