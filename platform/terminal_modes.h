#pragma once
// The terminal's input modes: the settings found on open are kept so that every end of the
// program can put them back, from a signal handler too (tcsetattr is async-signal-safe).
#include <termios.h>

namespace bixo::platform {

// Sets a terminal's modes with SIGTTOU held back, so a program outside the foreground is not
// stopped; the result of tcsetattr. Safe from a signal handler.
int SetTerminalModes(int fd, const termios& t);

// Remembers fd's modes and switches it to raw input: bytes as typed, no echo, no line editing,
// no signals from Ctrl-C/Ctrl-\/Ctrl-Z, no XON/XOFF. Output processing stays as it was.
bool SetRawInput(int fd);
// Puts back the modes remembered by SetRawInput; does nothing when none are remembered.
void RestoreTerminalModes();

}  // namespace bixo::platform
