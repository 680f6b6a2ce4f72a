// The line as a program run from the door gets it. A BBS hands a door its caller as a
// descriptor named in BIXO_COM<n>; a second door started from the sysop's shell must find the
// same caller the same way. The program's descriptors 0 to 2 are the sysop's terminal, so a
// line there (stdio, fd:0) moves to descriptor 3 for the program and its setting says fd:3.
#include <sys/stat.h>

#include "door/link/fossil.h"
#include "door/link/line.h"

namespace bixo::door::link {

namespace {

constexpr int kProgramLineFd = 3;

bool SameFile(int a, int b) {
  struct stat sa{}, sb{};
  if (a < 0 || b < 0 || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// The descriptor and the setting the program gets for the open line; see fossil.h.
LineHandover LineForProgram(bool keptByDoor) {
  LineHandover h;
  const LineState& l = line;
  if (!l.open || fossil.FossilPort == 255) return h;
  const std::string name = "BIXO_COM" + std::to_string(fossil.FossilPort + 1);
  const bool namesDescriptor = l.lineKind == LineKind::Fd || l.lineKind == LineKind::Stdio;
  if (keptByDoor) {
    if (namesDescriptor) h.envChange = name;
    return h;
  }
  if (l.lineKind == LineKind::Fd && l.inFd >= kProgramLineFd) {
    h.fd = h.programFd = l.inFd;
    return h;
  }
  if (l.lineKind == LineKind::Fd || (l.lineKind == LineKind::Stdio && SameFile(l.inFd, l.outFd))) {
    h.fd = l.inFd;
    h.programFd = kProgramLineFd;
    h.envChange = name + "=" + (l.telnet ? "telnet:" : "fd:") + std::to_string(kProgramLineFd);
    return h;
  }
  // Two descriptors (stdio over a pair of pipes) cannot be named by one setting.
  if (l.lineKind == LineKind::Stdio) h.envChange = name;
  return h;
}

// Whether fd is the line's input or output under any number.
bool IsLineDescriptor(int fd) {
  return line.open && (SameFile(fd, line.inFd) || SameFile(fd, line.outFd));
}

}  // namespace bixo::door::link
