#pragma once
// A program in a pseudo-terminal of its own, its output shown on a libvterm screen: the system's
// telnet client as a caller sees it, say. Pump reads what came within a while, answers what the
// terminal replies to queries and notes when the program has ended; WaitFor pumps until a
// condition holds, at most a number of milliseconds.
//
//   testsupport::PtyScreen client;
//   client.Start(launch);                        // tools::DoorLaunch: program, args, env
//   client.also = [&] { bbs.Pump(0); };          // another side read at every pump
//   client.WaitFor([&] { return client.screen.Contains("Start spel"); }, 20000);
//   client.Type("1");
#include <sys/types.h>

#include <functional>
#include <string_view>

#include "tests/support/vterm_terminal.h"
#include "tools/lib/standin_process.h"

namespace testsupport {

struct PtyScreen {
  tools::ConsolePty pty;
  pid_t pid = -1;
  bool ended = false;       // the program has ended (and was reaped)
  VtermTerminal screen;
  std::function<void()> also;  // run at every pump, after the screen's own reading

  PtyScreen() = default;
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;
  // Kills a program still running and closes the pty.
  ~PtyScreen();

  // Starts the program in a new pty; false when either could not be had.
  bool Start(const tools::DoorLaunch& launch);
  // Reads the program's output for at most ms (one read), answers the terminal's replies.
  void Pump(int ms);
  // Pumps until cond holds; false when timeoutMs passed first.
  bool WaitFor(const std::function<bool()>& cond, int timeoutMs);
  // Keys typed into the program's terminal.
  void Type(std::string_view keys);
};

}  // namespace testsupport
