#pragma once
// The real door on a telnet line (BIXO_COM1=telnet:N) whose far end the test holds: a socket
// pair's other end or a connection the test accepted from a telnet client. Its console (a pty)
// is read and kept; the door's end and memory are noted at every round. Every wait is bounded
// and polls.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/door_rig.h"
#include "tools/lib/standin_nodes.h"
#include "tools/lib/standin_process.h"

namespace e2e {

class TelnetDoor {
 public:
  // Starts the door of install for caller on the descriptor doorEnd (closed here once the door
  // has it); callerEnd is the test's end, read in rounds when the caller reads (-1: none).
  TelnetDoor(const DoorInstall& install, const tools::CallerSetup& caller, int doorEnd,
             int callerEnd, const std::vector<std::pair<std::string, std::string>>& extraEnv = {});
  ~TelnetDoor();
  TelnetDoor(const TelnetDoor&) = delete;
  TelnetDoor& operator=(const TelnetDoor&) = delete;

  bool started() const { return pid_ > 0; }
  bool exited() const { return exited_; }
  int exitCode() const { return exitCode_; }

  // One round: sends what the line takes now of bytes, reads the console (and the line, when
  // reads), waits at most ms for either; notes the door's end and its peak memory.
  void Round(const std::string& bytes, bool reads, int ms);
  // Rounds until cond holds; false when timeoutMs passed first.
  template <typename Cond>
  bool RoundsUntil(const std::string& bytes, bool reads, int timeoutMs, Cond cond) {
    const uint64_t until = NowMs() + uint64_t(timeoutMs);
    while (!cond()) {
      if (NowMs() >= until) return false;
      Round(bytes, reads, 10);
    }
    return true;
  }
  // A figure of the door's /proc status in kB, e.g. "VmHWM:" (0 when it is gone).
  long StatusKb(const char* field) const;
  bixo::door::core::ExitInfoRecord ExitInfoNow() const;

  size_t sent = 0;          // bytes the line took in rounds
  long mostKb = 0;          // the door's peak resident memory seen so far
  std::string received;     // what the caller's end read in rounds
  std::string console;      // what the door wrote on its console

 private:
  const DoorInstall& install_;
  tools::CallerSetup caller_;
  tools::ConsolePty pty_;
  int line_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

}  // namespace e2e
