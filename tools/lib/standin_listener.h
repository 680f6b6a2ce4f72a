#pragma once
// The stand-in as a telnet BBS: a listening socket; each caller that connects is served in a
// process of its own on the lowest free node: character mode, the caller's name and character
// set, the node's drop files, the door in a console pty with the socket as its line, and
// afterwards the EXITINFO.BBS fields the door changed. The first session that starts while no
// other one is shown gets the stand-in's own terminal as the sysop's view.
//
// Lines printed on standard output (tests read them):
//   listening on PORT
//   node N: NAME connected
//   node N: exit code C
//   node N: EXITINFO.BBS FIELD OLD -> NEW          (one line per changed field)
//   node N: EXITINFO.BBS unchanged | EXITINFO.BBS unreadable
//   node N: DOOR32.SYS unchanged | DOOR32.SYS changed           (likewise DOOR.SYS)
//   node N: caller left                            (hung up or timed out before the door)
#include <string>

#include "tools/lib/standin_dropfiles.h"
#include "tools/lib/standin_nodes.h"

namespace tools {

struct SessionOptions {
  std::string root;            // the BBS tree (LayOutSystem already done)
  std::string door;            // the door's program file
  CallerSetup caller;          // time limit, graphics, speed; name and node per caller
  bool telnetLine = true;      // BIXO_COM1=telnet:N, else fd:N
  // RemoteAccess files; DOOR32.SYS with the socket handed over (its path the door's
  // argument); DOOR.SYS with the door on standard input and output, the console pty named by
  // BIXO_CONSOLE.
  DropFileStyle dropFile = DropFileStyle::Ra;
  bool askName = true;         // else caller.name is used
  std::string charset;         // "utf8" or "cp437"; empty: ask the caller
  std::string consoleLog;      // raw console bytes; "*N" stands for the node number
  int watchFd = -1;            // the sysop's terminal for this session, -1 for none
  int keysFd = -1;             // the sysop's keyboard, -1 for none
  int promptIdleMs = 120000;   // a caller silent this long at a prompt is hung up
};

// Serves one connected caller on options.caller.node; the door's exit code (as a shell shows
// it), or -1 when the caller left before the door started. Closes fd (hangs up) at the end.
// Report lines (above, with their node) go to reportFd.
int ServeCaller(int fd, const SessionOptions& options, int reportFd = 1);
// For a process that serves one caller: SIGINT, SIGTERM and SIGHUP end its door the way the
// system would (or end the questions before it) and put the stand-in's terminal back.
void HandleSessionSignals();

struct ListenerOptions {
  std::string bind = "127.0.0.1";
  int port = 0;                // 0: any free port (printed)
  int maxNodes = 250;
  bool once = false;           // serve one caller, then end with its door's exit code
  bool watch = true;           // show sessions on our terminal when we have one
  SessionOptions session;
};

// Whether the stand-in's own terminal (standard input and output) can show the door's 80 x 25
// console; a note on standard error when it is a terminal but too small.
bool TerminalFitsConsole();

// Runs the listener until SIGINT/SIGTERM (or, with once, the first caller's end). Exit code.
int RunListener(const ListenerOptions& options);

}  // namespace tools
