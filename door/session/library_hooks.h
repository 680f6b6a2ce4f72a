#pragma once
// The wiring of the door library. Lower layers call up only through hook tables that the
// upper ones install: the link reports its driver message, the console's output channel runs
// the text codes and its key poll the session guard, the status line and the log. This module,
// at the top of the library, installs them all, and resets the whole library for tests.
namespace bixo::door::session {

// Installs every layer's hooks; InitDoorLibrary and ResetDoorLibrary call it.
void InstallLibraryHooks();

// Every module of the door library, platform included, back to its state before
// InitDoorLibrary (without the sysop's terminal, on the real clock), the hooks installed: every
// state on platform/module_state.h's list that has a reset.
void ResetDoorLibrary();

}  // namespace bixo::door::session
