#pragma once
// What the texts ask of the layers above them: the door log, for the warning about a language
// file that will not do; the sysop's shell, for the command code of a text. Installed when the library initialises
// (door::session::InstallLibraryHooks); without it the line is dropped.
#include <string>
#include <string_view>

namespace bixo::door::texts {

struct TextsHooks {
  // Appends a line to the door log.
  void (*WriteLog)(std::string_view text) = nullptr;
  // Runs a command line as the sysop's shell does, with its macros (never through sh -c).
  void (*RunCommandLine)(const std::string& commandLine) = nullptr;
};

// Installs the hooks (nullptr: none). The table is not copied.
void SetTextsHooks(const TextsHooks* hooks);

// Logs a line through the installed hook.
void HookWriteLog(std::string_view text);
// Whether a shell is installed for the command code, and running a command line through it.
bool HasCommandLineHook();
void HookRunCommandLine(const std::string& commandLine);

}  // namespace bixo::door::texts
