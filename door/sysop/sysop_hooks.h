#pragma once
// What the sysop's status line asks of the session above it: whether the sysop can be paged
// (from the paging hours and PAGESTAT.RA). Installed when the library initialises
// (door::session::InstallLibraryHooks); without it the sysop counts as not available. The
// sysop's keys need no hooks: they live in the session, beside what they call.

namespace bixo::door::sysop {

struct SysopHooks {
  // Whether the sysop can be paged now.
  bool (*SysopAvailable)() = nullptr;
};

// Installs the hooks (nullptr: none). The table is not copied.
void SetSysopHooks(const SysopHooks* hooks);

// The call through the installed hook.
bool HookSysopAvailable();

}  // namespace bixo::door::sysop
