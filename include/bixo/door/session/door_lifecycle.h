#pragma once
// The life cycle of a door run: InitDoorProgram first in main, then DoorStart takes over the
// caller's session from the BBS; every end of the program afterwards hands it back (EXITINFO.BBS
// written, the line let go, the sysop's terminal restored), whichever end it is.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
namespace bixo::door::session {

// The one start of a door program, first thing in main (after AnswerCommandLine): the end of
// the program becomes the library's (return from main, Halt, signals, run-time errors), then
// the library itself starts (its settings, directories, keys and the sysop's terminal).
void InitDoorProgram();
// Takes the caller's session over from the BBS: reads its files (or the DOOR32.SYS or DOOR.SYS),
// opens the line, draws the status line and clears the screen; keys the caller typed
// before it are still waiting (FlushKeys drops them). A program that has not called
// InitDoorProgram stops here with a message that says so (exit code 1), before the session is
// touched.
void DoorStart();

}  // namespace bixo::door::session
