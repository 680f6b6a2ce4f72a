// Carrier and DTR over the kinds of descriptor a line can be. Carrier is the line being alive:
// DCD on a serial device; on a pseudo-terminal, socket, pipe or file, the other side not gone
// (hang-up, peer closed or reset, end of file). Every check is non-blocking (poll with timeout
// 0), so a loss shows in the first check after the kernel knows of it. A line that died stays
// dead: only DCD of a real serial line may come back. Dropping DTR hangs up: the DTR line of a
// serial device, shutdown of a socket, and for a pseudo-terminal or pipe our end of it let go
// (replaced by /dev/null, so the descriptor numbers stay taken). The session guard's check also
// notes whether its poll found the input empty, so that the receive check of the same key poll
// costs no second system call.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "door/link/fossil.h"
#include "door/link/line.h"
#include "platform/wait.h"

namespace bixo::door::link {

namespace {

// Each check below polls once, unless a look less than a millisecond ago found the input quiet
// (see platform::LookedQuietJustNow); *readable (when asked) tells whether that poll found input, so
// the receive check of the same key poll can do without a read that would find nothing.
bool SocketAlive(int fd, bool* readable) {
  if (platform::LookedQuietJustNow(fd)) {
    if (readable) *readable = false;
    return true;
  }
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) < 0) return errno == EINTR;
  if (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) return false;
  if (!(p.revents & POLLIN)) {
    platform::NoteQuiet(fd);
    if (readable) *readable = false;
    return true;
  }
  char c;
  ssize_t r = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (r == 0) return false;
  return r > 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Input side of a terminal, pipe or file.
bool InputAlive(int fd, FdKind kind, bool* readable) {
  if (kind == FdKind::File) {
    int left = 0;  // a file at its end is a caller who has gone
    return ioctl(fd, FIONREAD, &left) != 0 || left > 0;
  }
  if (platform::LookedQuietJustNow(fd)) {
    if (readable) *readable = false;
    return true;
  }
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return errno == EINTR;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  if (!(p.revents & POLLIN)) {
    platform::NoteQuiet(fd);
    if (readable) *readable = false;
  }
  return true;
}

bool OutputAlive(int fd) {
  pollfd p{fd, POLLOUT, 0};
  if (poll(&p, 1, 0) < 0) return errno == EINTR;
  return !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Whether one side of the line lives; readable is only reported for the input side.
bool Alive(int fd, FdKind kind, bool input, bool* readable) {
  switch (kind) {
    case FdKind::Socket: return SocketAlive(fd, readable);
    case FdKind::Serial: {
      pollfd p{fd, short(input ? POLLIN | POLLOUT : POLLOUT), 0};
      if (poll(&p, 1, 0) < 0) return true;
      if (p.revents & (POLLHUP | POLLNVAL)) return false;
      if (input && readable && !(p.revents & POLLIN)) *readable = false;
      return true;  // DCD is checked by the caller, it is not lasting
    }
    case FdKind::Pty:
    case FdKind::Pipe:
    case FdKind::File:
      return input ? InputAlive(fd, kind, readable) : OutputAlive(fd);
    case FdKind::None:
      return false;
  }
  return false;
}

bool DcdUp(int fd) {
  int bits = 0;
  return ioctl(fd, TIOCMGET, &bits) != 0 || (bits & TIOCM_CAR);
}

// Replaces fd by /dev/null, so that our end of a terminal or pipe is let go.
void LetGo(int fd) {
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  dup2(null, fd);
  close(null);
}

}  // namespace

// True while the line is alive; marks it lost for good when it is not. With noteQuiet (the
// session guard's check) it also remembers whether its poll found the input empty.
bool LineAlive(bool noteQuiet) {
  LineState& l = line;
  l.inputQuiet = false;
  if (!l.open || l.lost) return false;
  bool readable = true;
  if (!Alive(l.inFd, l.inKind, true, noteQuiet ? &readable : nullptr) ||
      (l.outFd != l.inFd && !Alive(l.outFd, l.outKind, false, nullptr))) {
    MarkLost();
    return false;
  }
  if (l.inKind == FdKind::Serial && !DcdUp(l.inFd)) return false;
  l.inputQuiet = !readable;
  return true;
}

// The caller is gone: nothing more is sent.
void MarkLost() {
  line.lost = true;
  line.tx.clear();
}

// Drops DTR: the caller is hung up.
void HangUp() {
  LineState& l = line;
  if (!l.open) return;
  if (l.inKind == FdKind::Serial) {
    int dtr = TIOCM_DTR;
    ioctl(l.inFd, TIOCMBIC, &dtr);
    return;
  }
  // What was queued before the hang-up goes out if the kernel takes it at once.
  if (!l.lost && !l.tx.empty()) {
    if (l.outKind == FdKind::Socket)
      send(l.outFd, l.tx.data(), l.tx.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  for (int fd : {l.inFd, l.outFd}) {
    FdKind kind = fd == l.inFd ? l.inKind : l.outKind;
    if (kind == FdKind::Socket) shutdown(fd, SHUT_RDWR);
    else if (kind == FdKind::Pty || kind == FdKind::Pipe) LetGo(fd);
  }
  MarkLost();
}

// Raises DTR again; only a serial device has it.
void RaiseDtr() {
  if (line.open && line.inKind == FdKind::Serial) {
    int dtr = TIOCM_DTR;
    ioctl(line.inFd, TIOCMBIS, &dtr);
  }
}

}  // namespace bixo::door::link
