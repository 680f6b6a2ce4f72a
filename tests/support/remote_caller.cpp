// The caller's end of a socket pair that the door uses as its line.
#include "tests/support/remote_caller.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "door/core/library_state_internal.h"
#include "door/session/door_lifecycle_internal.h"
#include "tests/support/test_env.h"

namespace testenv {

// Plays the caller of a door session over a socket pair, with the door's end passed by descriptor
// number in BIXO_COM1. StartDoor brings the door up on it, after which the test reads and closes
// the caller's end. The destructor resets the door before closing the descriptors.
RemoteCaller::RemoteCaller() {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) throw std::runtime_error("socketpair failed");
  caller_ = sv[0];
  door_ = sv[1];
  setenv("BIXO_COM1", ("fd:" + std::to_string(door_)).c_str(), 1);
}

RemoteCaller::~RemoteCaller() {
  unsetenv("BIXO_COM1");
  ResetDoor();
  HangUp();
  if (door_ >= 0) close(door_);
}

bool RemoteCaller::StartDoor(BbsTree& bbs) {
  bbs.layout.baud = 2400;
  bbs.layout.comLine = "COM1";
  bbs.Write();
  bixo::door::session::InitDoorLibrary();
  bbs.Enter();
  // Any result but -1 counts as a failed start.
  if (RunUntilHalt([] { bixo::door::session::DoorStart(); }) != -1) return false;
  return !bixo::door::core::Lib.LocalMode;
}

std::string RemoteCaller::Available() {
  std::string got;
  char buf[4096];
  pollfd p{caller_, POLLIN, 0};
  while (caller_ >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(caller_, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  return got;
}

bool RemoteCaller::ReadToHangUp(std::string& got) {
  char buf[4096];
  while (caller_ >= 0) {
    pollfd p{caller_, POLLIN, 0};
    // The 10 s limit applies to each silence, not to the whole read.
    if (poll(&p, 1, 10000) <= 0) return false;
    ssize_t n = read(caller_, buf, sizeof buf);
    // Only an orderly end (0) counts as a hang-up; a read error gives false.
    if (n <= 0) return n == 0;
    got.append(buf, size_t(n));
  }
  return false;
}

void RemoteCaller::HangUp() {
  if (caller_ >= 0) close(caller_);
  // With -1 here, a second HangUp does nothing and both readers return at once.
  caller_ = -1;
}

}  // namespace testenv
