#pragma once
// What the texts ask of the layers above them: the door log, for the warning about a language
// file that will not do. Installed when the library initialises
// (door::session::InstallLibraryHooks); without it the line is dropped.
#include <string_view>

namespace door::texts {

struct TextsHooks {
  // Appends a line to the door log.
  void (*WriteLog)(std::string_view text, void* user) = nullptr;
};

// Installs the hooks (nullptr: none); user is handed to every call. The table is not copied.
void SetTextsHooks(const TextsHooks* hooks, void* user);

// Logs a line through the installed hook.
void HookWriteLog(std::string_view text);

}  // namespace door::texts
