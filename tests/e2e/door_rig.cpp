// The end-to-end rig: temporary trees, a program copy, and a caller on a socketpair with the
// door in a console pty, both screens kept by libvterm.
#include "tests/e2e/door_rig.h"
#include "tests/support/read_file.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

// Milliseconds on the monotonic clock, so a deadline built from it does not move when the wall
// clock is set.
uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

namespace {

using testenv::ReadFile;

}  // namespace

DoorInstall::DoorInstall(std::string_view words, std::string_view door) {
  root = tmp.path + "bbs";
  progDir = tmp.path + "prog/";
  program = progDir + std::string(door);
  fs::create_directories(progDir);
  std::error_code ec;
  fs::copy_file(BuildDir() + "/" + std::string(door), program, fs::copy_options::overwrite_existing, ec);
  // Binary mode keeps the test's CR LF line ends as given; another door gets no word file.
  if (door == "raptoets") std::ofstream(progDir + "raptoets.dat", std::ios::binary) << words;
  if (!tools::LayOutSystem(root))
    throw std::runtime_error("cannot lay out a BBS in " + root + " (a shorter TMPDIR may help)");
}

bool DoorInstall::ScoreFileExists() const { return fs::exists(progDir + "raptoets.sco"); }

// Reads the table by offsets: ten name slots of 36 bytes, then ten 4-byte scores from offset 360.
// For i = 2 the name slot starts at 72 and the score at 368. A file under 440 bytes, or none,
// gives an empty vector, so callers check for that before they index.
std::vector<ScoreEntry> DoorInstall::Scores() const {
  std::string b = ReadFile(progDir + "raptoets.sco");
  std::vector<ScoreEntry> out;
  if (b.size() < 440) return out;
  for (int i = 0; i < 10; ++i) {
    ScoreEntry e;
    // A slot is a length byte and up to 35 characters; the clamp keeps a bad length from running
    // into the next slot.
    size_t n = std::min<size_t>(uint8_t(b[size_t(36 * i)]), 35);
    e.name = b.substr(size_t(36 * i) + 1, n);
    const auto* p = reinterpret_cast<const uint8_t*>(b.data() + 360 + 4 * i);
    // Low byte first, whatever the host's byte order: 12 0 0 0 gives 12. Each byte is widened
    // before its shift so that the top one cannot overflow a signed int.
    e.score = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                      uint32_t(p[3]) << 24);
    out.push_back(e);
  }
  return out;
}

std::string DoorInstall::Log() const { return ReadFile(tools::LogPath(root)); }

RemoteSession::RemoteSession(const DoorInstall& inst, const tools::CallerSetup& who,
                             const std::string& charset,
                             const std::vector<std::pair<std::string, std::string>>& extraEnv, int lineSendBuffer,
                             const std::vector<std::string>& args)
    : install(inst), caller(who) {
  callerScreen.cp437 = charset != "utf8";
  tools::LayOutNode(install.root, caller);
  // Mark the record so a write-back shows.
  bixo::door::core::ExitInfoRecord rec;
  // Must come before the door starts, or the mark could overwrite what the door wrote.
  if (tools::ReadNodeExitInfo(install.root, caller.node, rec)) {
    rec.SetTimeOfCreation(kUnwrittenTime);
    std::ofstream(tools::NodeDir(install.root, caller.node) + "EXITINFO.BBS", std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.bytes.data()), std::streamsize(rec.bytes.size()));
  }
  // sv[0] stays with the caller, sv[1] goes to the door. A return before the spawn leaves pid_ at
  // -1, which started() reports as false.
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
  if (lineSendBuffer > 0) setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &lineSendBuffer, sizeof lineSendBuffer);
  if (!tools::OpenConsolePty(pty_)) return;
  line_ = sv[0];
  tools::DoorLaunch launch;
  launch.program = install.program;
  launch.dir = tools::NodeDir(install.root, caller.node);
  launch.args = args;
  launch.lineFd = sv[1];
  launch.unset = {"BIXOOPT", "bixoopt", "BIXO_CONSOLE", "BIXO_COM2", "RAPTOETS_LANG"};
  // The door finds its line by descriptor number: comPort 1 with sv[1] = 7 gives BIXO_COM1=fd:7.
  launch.env = {{"RA", tools::SystemDir(install.root)},
                {"BIXO_COM" + std::to_string(caller.comPort), "fd:" + std::to_string(sv[1])},
                {"BIXO_CHARSET", charset},
                {"TERM", "xterm-256color"}};
  launch.env.insert(launch.env.end(), extraEnv.begin(), extraEnv.end());
  doorLine_ = sv[1];
  pid_ = tools::SpawnDoor(launch, pty_);
  // With this copy left open, the caller's end would never read end-of-file after the door closed
  // its own. doorLine_ keeps just the number.
  close(sv[1]);
}

RemoteSession::~RemoteSession() {
  // Once the child has been reaped its pid may belong to another process, so exited_ bars both the
  // kill and the second wait.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    int st;
    waitpid(pid_, &st, 0);
  }
  if (line_ >= 0) close(line_);
  tools::CloseConsolePty(pty_);
}

void RemoteSession::Pump(int ms) {
  // A line the door has closed is read no more (poll would report it at once, every time).
  pollfd fds[2] = {{lineEnded_ || !callerReads ? -1 : line_, POLLIN, 0}, {pty_.master, POLLIN, 0}};
  // Returns as soon as either side has something, at the latest after ms; an entry with descriptor
  // -1 is skipped.
  int r = poll(fds, 2, ms);
  char buf[16384];
  if (r > 0 && fds[0].fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    ssize_t got = recv(line_, buf, sizeof buf, MSG_DONTWAIT);
    if (got > 0) {
      callerBytes.append(buf, size_t(got));
      callerScreen.Feed(std::string_view(buf, size_t(got)));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      // End-of-file or a real error ends the line for good; EAGAIN and EINTR just mean trying
      // again on the next pass.
      lineEnded_ = true;
    }
  }
  if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
    ssize_t got = read(pty_.master, buf, sizeof buf);
    if (got > 0) {
      consoleBytes.append(buf, size_t(got));
      sysopScreen.Feed(std::string_view(buf, size_t(got)));
    }
  }
  // A terminal answers what it is asked, as a real one would.
  if (!callerScreen.replies.empty() && line_ >= 0) {
    send(line_, callerScreen.replies.data(), callerScreen.replies.size(), MSG_NOSIGNAL);
    // Cleared so that the next pass does not send the same answer twice.
    callerScreen.replies.clear();
  }
  if (!sysopScreen.replies.empty()) {
    ssize_t ignored = write(pty_.master, sysopScreen.replies.data(), sysopScreen.replies.size());
    (void)ignored;
    sysopScreen.replies.clear();
  }
  if (pid_ > 0 && !exited_) {
    int st = 0;
    // WNOHANG keeps the pass from blocking while the door runs. The status can be collected once
    // only, so it is stored here for exitCode().
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = tools::ExitCodeOf(st);
    }
  }
}

// The condition is tested before the deadline, so a timeout of 0 still tests it once, and output
// read by the last pass still counts.
bool RemoteSession::WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  const uint64_t until = NowMs() + uint64_t(timeoutMs);
  for (;;) {
    if (cond()) return true;
    if (NowMs() >= until) return false;
    Pump(20);
  }
}

bool RemoteSession::WaitForSameScreens(const std::function<bool()>& cond, int timeoutMs) {
  // Both tests run with no pump between them, so they judge the same moment.
  return WaitFor([&] { return cond() && ScreenDiff().empty(); }, timeoutMs);
}

std::string RemoteSession::ScreenDiff() const {
  // Rows count from 0 here: 0 to 22 are screen rows 1 to 23.
  return testsupport::DiffRows(callerScreen, sysopScreen, 0, 22);
}

void RemoteSession::Type(std::string_view keys) {
  // After HangUp keys are dropped; MSG_NOSIGNAL turns a line closed by the door into an error
  // instead of a SIGPIPE that would end the test program.
  if (line_ >= 0) send(line_, keys.data(), keys.size(), MSG_NOSIGNAL);
}

void RemoteSession::SysopType(std::string_view keys) {
  ssize_t ignored = write(pty_.master, keys.data(), keys.size());
  (void)ignored;
}

void RemoteSession::HangUp() {
  if (line_ >= 0) close(line_);
  // -1 makes Pump and Type pass the line over and keeps the destructor from closing it again.
  line_ = -1;
}

void RemoteSession::Signal(int sig) {
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

bool RemoteSession::WaitExit(int timeoutMs) {
  if (!WaitFor([&] { return exited_; }, timeoutMs)) return false;
  // What the door wrote last is still in the pty and the socket.
  for (int i = 0; i < 5; ++i) Pump(10);
  return true;
}

bixo::door::core::ExitInfoRecord RemoteSession::ExitInfoNow() const {
  bixo::door::core::ExitInfoRecord r;
  tools::ReadNodeExitInfo(install.root, caller.node, r);
  return r;
}

}  // namespace e2e
