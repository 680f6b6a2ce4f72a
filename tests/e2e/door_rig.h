#pragma once
// The real door run as a BBS runs it, for end-to-end tests. DoorInstall is a copy of the built
// program with a word file of the test's own beside it (the door's files live in its program
// directory) and the stand-in's BBS tree. RemoteSession is one caller on a socket (the door's
// line, BIXO_COM1=fd:N) with the door in a console pty; the caller's terminal and the sysop's
// are both libvterm, fed with everything each side received. Every wait is bounded and polls
// the descriptors; nothing sleeps for a fixed time.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <bixo/door/core/ra_records.h>
#include "tests/support/temp_dir.h"
#include "tests/support/tree_paths.h"
#include "tests/support/vterm_terminal.h"
#include "tools/lib/standin_nodes.h"
#include "tools/lib/standin_process.h"

namespace e2e {

using testsupport::VtermTerminal;

using testenv::BuildDir;
uint64_t NowMs();

struct ScoreEntry {
  std::string name;
  int32_t score = 0;
};

// A door program of its own in a temporary BBS tree: build/raptoets with the word file, or
// another door of the build (door = "oneliners") with no file beside it.
struct DoorInstall {
  explicit DoorInstall(std::string_view words, std::string_view door = "raptoets");
  testenv::TempDir tmp{"raptoets_e2e."};
  std::string root;       // the stand-in's tree
  std::string progDir;    // the program's directory (raptoets, raptoets.dat, raptoets.sco)
  std::string program;
  // The ten entries of raptoets.sco; empty when the file does not exist.
  std::vector<ScoreEntry> Scores() const;
  bool ScoreFileExists() const;
  std::string Log() const;  // the BBS's log, "" when none
};

// The mark the test puts in TimeOfCreation: a door that writes EXITINFO.BBS back replaces it.
constexpr const char* kUnwrittenTime = "--:--";

class RemoteSession {
 public:
  // extraEnv: settings for the door on top of the rig's own.
  RemoteSession(const DoorInstall& install, const tools::CallerSetup& caller,
                const std::string& charset = "utf8",
                const std::vector<std::pair<std::string, std::string>>& extraEnv = {},
                int lineSendBuffer = 0,  // > 0: the door's send buffer on the line, in bytes
                const std::vector<std::string>& args = {});  // the door's command line
  ~RemoteSession();
  RemoteSession(const RemoteSession&) = delete;
  RemoteSession& operator=(const RemoteSession&) = delete;

  bool started() const { return pid_ > 0; }
  // Reads what has arrived on both sides within ms; feeds the terminals.
  void Pump(int ms);
  // Pumps until cond holds; false when timeoutMs passed first.
  bool WaitFor(const std::function<bool()>& cond, int timeoutMs);
  // Waits until both screens show the same rows 1..23 and cond holds on them.
  bool WaitForSameScreens(const std::function<bool()>& cond, int timeoutMs);
  std::string ScreenDiff() const;  // the current difference of rows 1..23

  void Type(std::string_view keys);
  void SysopType(std::string_view keys);  // keys on the sysop's console
  int doorLineFd() const { return doorLine_; }  // the line's number in the door
  int lineFd() const { return line_; }          // the caller's end of the line
  std::string consoleName() const { return pty_.slaveName; }
  void HangUp();                    // the caller drops the line
  void Signal(int sig);
  bool WaitExit(int timeoutMs);     // pumps meanwhile
  bool exited() const { return exited_; }
  int exitCode() const { return exitCode_; }
  pid_t pid() const { return pid_; }

  bixo::door::core::ExitInfoRecord ExitInfoNow() const;
  const DoorInstall& install;
  tools::CallerSetup caller;
  VtermTerminal callerScreen, sysopScreen;
  std::string callerBytes, consoleBytes;
  // false: the caller's terminal reads nothing more from the line (what the door sends piles
  // up in the socket); the sysop's console is still read.
  bool callerReads = true;

 private:
  int line_ = -1;                   // the caller's end of the socket
  int doorLine_ = -1;
  bool lineEnded_ = false;          // the door closed its end
  tools::ConsolePty pty_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

}  // namespace e2e
