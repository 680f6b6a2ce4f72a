// The texts' hooks into the layers above them: one installed table, kept
// across the resets of the prompt table.
#include "door/texts/texts_hooks.h"
#include "platform/module_state.h"

namespace bixo::door::texts {

namespace {

const TextsHooks* hooks = nullptr;
BIXO_STATE(hooks);

}  // namespace

bool HasCommandLineHook() { return hooks && hooks->RunCommandLine; }

// Runs a command line when a shell is installed.
void HookRunCommandLine(const std::string& commandLine) {
  if (HasCommandLineHook()) hooks->RunCommandLine(commandLine);
}

// Remembers the table the upper layers installed.
void SetTextsHooks(const TextsHooks* table) {
  hooks = table;
}

// Logs a line when a log is installed.
void HookWriteLog(std::string_view text) {
  if (hooks && hooks->WriteLog) hooks->WriteLog(text);
}

}  // namespace bixo::door::texts
