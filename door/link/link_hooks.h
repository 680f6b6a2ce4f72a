#pragma once
// What the link asks of the layers above it. The link knows no screen: when the line will not
// open, it hands its message up through these hooks. The upper layers install them when the
// library initialises (door::session::InstallLibraryHooks); a missing member does nothing.
#include <string_view>

namespace door::link {

struct LinkHooks {
  // Shows the driver's failure message to the sysop; the program ends after it.
  void (*ReportDriverFailure)(std::string_view message, void* user) = nullptr;
};

// Installs the hooks (nullptr: none); user is handed to every call. The table is not copied,
// so it must outlive its use.
void SetLinkHooks(const LinkHooks* hooks, void* user);

}  // namespace door::link
