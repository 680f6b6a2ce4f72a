#pragma once
// The BBS stand-in's process handling: a pseudo-terminal that plays the sysop's console, the
// door started in it (session leader, the slave as its controlling terminal and its standard
// input, output and error, the caller's socket inherited as its line), and the relay of that
// console to the stand-in's own terminal and to a log of raw bytes. Nothing here is part of
// the door.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct ConsolePty {
  int master = -1;          // close-on-exec; the stand-in's end
  std::string slaveName;    // opened by the door's process
  // Our own hold on the slave, so the master never reads as hung up before the door has
  // opened it, nor loses what the door wrote last; close-on-exec.
  int slaveHold = -1;
};

// Opens a pseudo-terminal of rows x cols (TIOCSWINSZ). False with errno set on failure.
bool OpenConsolePty(ConsolePty& pty, int rows = 25, int cols = 80);
void CloseConsolePty(ConsolePty& pty);

struct DoorLaunch {
  std::string program;      // the door's program file (build/raptoets or a copy)
  std::vector<std::string> args;  // arguments after the program name (the door takes none)
  std::string dir;          // its current directory: the node directory
  // Environment set for the door on top of the stand-in's own (value "" still sets it).
  std::vector<std::pair<std::string, std::string>> env;
  // Names removed from the environment first (BIXO_COM1 of the stand-in's own caller ...).
  std::vector<std::string> unset;
  int lineFd = -1;          // inherited by the door under the same number; -1 for none
  // The line as the door's standard input and output instead (the pty stays its standard
  // error and controlling terminal, named by BIXO_CONSOLE).
  bool lineOnStdio = false;
};

// Starts the door in the pty; its pid, or -1 with errno set.
pid_t SpawnDoor(const DoorLaunch& launch, const ConsolePty& pty);

// How a process ended, as a shell shows it: the exit code, or 128 + signal.
int ExitCodeOf(int waitStatus);

// Waits for pid at most timeoutMs; true and *status when it ended (reaped).
bool WaitForExit(pid_t pid, int timeoutMs, int* status);

// The processor time pid has used (user and system), in clock ticks; -1 when it is gone.
long CpuTicks(pid_t pid);

struct RelayOptions {
  int watchFd = -1;         // the sysop's terminal to show the console on, -1 for none
  int keysFd = -1;          // the sysop's keyboard, relayed to the door, -1 for none
  std::string logPath;      // raw console bytes appended here, empty for none
};

// Relays the console of a running door until the door ends; its wait status. Reading the pty
// master also keeps the door from blocking on a full console.
int RelayConsoleUntilExit(pid_t pid, const ConsolePty& pty, const RelayOptions& options);

// Puts a terminal into raw mode for relaying keys; restored by RestoreTerminal (also from the
// stand-in's signal handlers). False when fd is no terminal.
bool MakeTerminalRaw(int fd);
void RestoreTerminal();

}  // namespace tools
