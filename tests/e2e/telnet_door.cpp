// The door on a telnet line for end-to-end tests (see telnet_door.h).
#include "tests/e2e/telnet_door.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace e2e {

// Lays out the caller's node, then starts the door with doorEnd as its line and a pty as its
// console. After that only Round moves bytes and notices the exit. The install is kept by
// reference, so it must outlive this object. With a negative doorEnd or no pty, pid_ stays -1 and
// started() is false.
TelnetDoor::TelnetDoor(const DoorInstall& install, const tools::CallerSetup& caller, int doorEnd,
                       int callerEnd,
                       const std::vector<std::pair<std::string, std::string>>& extraEnv)
    : install_(install), caller_(caller), line_(callerEnd) {
  tools::LayOutNode(install.root, caller_);
  // Marked, so a door that writes EXITINFO.BBS back shows it.
  bixo::door::core::ExitInfoRecord rec;
  if (tools::ReadNodeExitInfo(install.root, caller_.node, rec)) {
    rec.SetTimeOfCreation(kUnwrittenTime);
    std::ofstream(tools::NodeDir(install.root, caller_.node) + "EXITINFO.BBS", std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.bytes.data()), std::streamsize(rec.bytes.size()));
  }
  if (line_ >= 0) fcntl(line_, F_SETFL, fcntl(line_, F_GETFL) | O_NONBLOCK);
  if (doorEnd < 0 || !tools::OpenConsolePty(pty_)) return;
  tools::DoorLaunch launch;
  launch.program = install.program;
  launch.dir = tools::NodeDir(install.root, caller_.node);
  launch.lineFd = doorEnd;
  launch.unset = {"BIXOOPT", "bixoopt", "BIXO_CONSOLE", "BIXO_COM2", "RAPTOETS_LANG",
                  "BIXO_TELNET_OFFER", "BIXO_DEL_KEY"};
  launch.env = {{"RA", tools::SystemDir(install.root)},
                {"BIXO_COM" + std::to_string(caller_.comPort), "telnet:" + std::to_string(doorEnd)},
                {"BIXO_CHARSET", "utf8"},
                {"TERM", "xterm-256color"}};
  launch.env.insert(launch.env.end(), extraEnv.begin(), extraEnv.end());
  pid_ = tools::SpawnDoor(launch, pty_);
  // While this copy stayed open, the caller's end would see no end of file when the door exits.
  close(doorEnd);
}

TelnetDoor::~TelnetDoor() {
  // Once Round has reaped the door, its pid may belong to another process, so it must not be
  // signalled.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (line_ >= 0) close(line_);
  tools::CloseConsolePty(pty_);
}

void TelnetDoor::Round(const std::string& bytes, bool reads, int ms) {
  if (!bytes.empty() && line_ >= 0) {
    // The line may take only part: of 1000 bytes perhaps 600, which sent counts; the other 400 are
    // not queued. MSG_NOSIGNAL keeps a closed line from killing the test with SIGPIPE.
    ssize_t r = send(line_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (r > 0) sent += size_t(r);
  }
  // poll skips a negative descriptor, so a caller that doesn't read leaves its bytes in the
  // socket.
  pollfd fds[2] = {{reads ? line_ : -1, POLLIN, 0}, {pty_.master, POLLIN, 0}};
  poll(fds, 2, ms);
  char buf[65536];
  if (fds[0].revents & POLLIN) {
    ssize_t got = recv(line_, buf, sizeof buf, MSG_DONTWAIT);
    if (got > 0) received.append(buf, size_t(got));
  }
  if (fds[1].revents & POLLIN) {
    ssize_t got = read(pty_.master, buf, sizeof buf);
    if (got > 0) console.append(buf, size_t(got));
  }
  if (pid_ > 0 && !exited_) {
    // Read before waitpid, which removes the /proc entry; a later 0 cannot lower the maximum.
    mostKb = std::max(mostKb, StatusKb("VmHWM:"));
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = tools::ExitCodeOf(st);
    }
  }
}

long TelnetDoor::StatusKb(const char* field) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string word;
  // From "VmHWM: 5120 kB" the word matches first, then 5120 is read as the number.
  while (in >> word)
    if (word == field) {
      long kb = 0;
      in >> kb;
      return kb;
    }
  return 0;
}

bixo::door::core::ExitInfoRecord TelnetDoor::ExitInfoNow() const {
  bixo::door::core::ExitInfoRecord r;
  tools::ReadNodeExitInfo(install_.root, caller_.node, r);
  return r;
}

}  // namespace e2e
