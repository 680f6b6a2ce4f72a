// Naming and opening the line. BIXO_COM<n> holds the line of COMn (n = FossilPort + 1):
// fd:N, telnet:N, stdio, connect:host:port, telnet-connect:host:port, or a device path; without
// it COMn is /dev/ttyS<n-1>. The keywords are matched without regard to case; a keyword with a
// bad value is an unusable line, anything else is a path. Terminals become raw 8-bit lines
// (their modes are put back on release); a device we open is 8N1, not our controlling
// terminal, and keeps DTR up when closed, because the BBS carries on with the caller after us.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "door/link/fossil.h"
#include "door/link/line.h"
#include "door/link/line_failure.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include "platform/terminal_modes.h"
#include "platform/wait.h"
#include "platform/module_state.h"

namespace bixo::door::link {

LineState line;
BIXO_STATE_RESET(line, ResetLink);  // closes an open line first
BIXO_TIMER(LineDue, LineDueMs);     // carrier checks, a drain asked for, room on the line

namespace {

constexpr int kConnectTimeoutMs = 10000;

// Why the last open failed ("" after one that worked): the setting and the system's reason.
struct OpenFailureState {
  std::string text;
};
OpenFailureState openFailure;
BIXO_STATE(openFailure);

// Keeps the reason of a failed open; always false, for the caller's return.
bool Failed(std::string_view setting, const std::string& why) {
  openFailure.text = std::string(setting) + ": " + why;
  return false;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(uint8_t(s[i])) != prefix[i]) return false;
  return true;
}

bool ParseNumber(std::string_view s, long max, long& value) {
  if (s.empty() || s.size() > 9) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= max;
}

// host:port, the host possibly in brackets ([::1]:23).
bool ParseHostPort(std::string_view s, LineSetting& setting) {
  size_t colon = s.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = s.substr(0, colon), port = s.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  long p = 0;
  if (host.empty() || !ParseNumber(port, 65535, p) || p == 0) return false;
  setting.host = std::string(host);
  setting.port = std::string(port);
  return true;
}

// Makes a terminal a raw 8-bit line; a device we opened also becomes 8N1 without hang-up on
// close. The old modes go to saved.
bool MakeRaw(int fd, bool device, termios& saved) {
  if (tcgetattr(fd, &saved) != 0) return false;
  termios t = saved;
  cfmakeraw(&t);
  t.c_cflag |= CREAD | CS8;
  t.c_cflag &= ~(PARENB | CSTOPB);
  if (device) t.c_cflag &= ~HUPCL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  platform::SetTerminalModes(fd, t);
  return true;
}

// A connected socket, or -1 with the reason in why.
int ConnectTo(const std::string& host, const std::string& port, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (int gai = getaddrinfo(host.c_str(), port.c_str(), &hints, &list); gai != 0) {
    why = std::string("cannot find ") + host + ": " + gai_strerror(gai);
    return -1;
  }
  why = "cannot connect";
  int fd = -1;
  for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    bool ok = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      const int ready = poll(&p, 1, kConnectTimeoutMs);
      ok = ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      if (!ok) errno = ready == 0 ? ETIMEDOUT : err;
    }
    if (!ok) {
      why = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(list);
  return fd;
}

// An open terminal device, or -1 with the reason in why.
int OpenDevice(const std::string& path, std::string& why) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = platform::FailureReason(path, errno);
    return -1;
  }
  if (!isatty(fd)) {
    why = "not a terminal";
    close(fd);
    return -1;
  }
  return fd;
}

bool FdValid(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// Whether the door opens a telnet line with its own offer: BIXO_TELNET_OFFER=no (or off, 0)
// leaves negotiation to a BBS that wants it for itself; the door then only answers.
bool TelnetOfferWanted() {
  std::string v = platform::GetEnv("BIXO_TELNET_OFFER");
  for (char& c : v) c = char(std::tolower(uint8_t(c)));
  return v != "no" && v != "off" && v != "0";
}

}  // namespace

// Splits a BIXO_COM<n> value into its kind and parts.
LineSetting ParseLineSetting(std::string_view text) {
  while (!text.empty() && std::isspace(uint8_t(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(uint8_t(text.back()))) text.remove_suffix(1);
  LineSetting setting;
  long n = 0;
  if (text.empty()) return setting;
  if (text.size() == 5 && StartsWithNoCase(text, "stdio")) {
    setting.kind = LineKind::Stdio;
  } else if (StartsWithNoCase(text, "fd:") || StartsWithNoCase(text, "telnet:")) {
    setting.telnet = StartsWithNoCase(text, "telnet:");
    if (ParseNumber(text.substr(text.find(':') + 1), 1 << 20, n)) {
      setting.kind = LineKind::Fd;
      setting.fd = int(n);
    }
  } else if (StartsWithNoCase(text, "connect:") || StartsWithNoCase(text, "telnet-connect:")) {
    setting.telnet = StartsWithNoCase(text, "telnet-connect:");
    if (ParseHostPort(text.substr(text.find(':') + 1), setting)) setting.kind = LineKind::Connect;
  } else {
    setting.kind = LineKind::Path;
    setting.path = std::string(text);
  }
  return setting;
}

// The line named for a port: BIXO_COM<port+1>, else the drop file's line for it, else the
// serial device of that number.
std::string LineSettingFor(uint16_t port) {
  std::string value = platform::GetEnv("BIXO_COM" + std::to_string(port + 1));
  if (!value.empty()) return value;
  if (port == fossil.DropFilePort && !fossil.DropFileLine.empty()) return fossil.DropFileLine;
  return "/dev/ttyS" + std::to_string(port);
}

// What kind of file a descriptor is; decides carrier, DTR and draining.
FdKind KindOfFd(int fd) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return FdKind::None;
  if (S_ISSOCK(st.st_mode)) return FdKind::Socket;
  if (S_ISFIFO(st.st_mode)) return FdKind::Pipe;
  if (isatty(fd)) {
    int bits = 0;
    return ioctl(fd, TIOCMGET, &bits) == 0 ? FdKind::Serial : FdKind::Pty;
  }
  return FdKind::File;
}

// Opens the line a setting names and sets the line up; false when it cannot be used.
bool OpenLine(std::string_view settingText) {
  openFailure.text.clear();
  LineSetting setting = ParseLineSetting(settingText);
  if (setting.kind == LineKind::Invalid) return Failed(settingText, "not a line setting");
  if (line.parkedFd >= 0 && line.parkedSetting != settingText) ForgetParkedLine();

  LineState& l = line;
  int fd = -1;
  switch (setting.kind) {
    case LineKind::Fd:
      if (!FdValid(setting.fd))
        return Failed(settingText, "descriptor " + std::to_string(setting.fd) + " is not open");
      l.inFd = l.outFd = setting.fd;
      break;
    case LineKind::Stdio:
      if (!FdValid(0) || !FdValid(1))
        return Failed(settingText, "standard input or output is closed");
      l.inFd = 0;
      l.outFd = 1;
      break;
    case LineKind::Connect:
    case LineKind::Path:
      if (l.parkedFd >= 0) {
        fd = l.parkedFd;
        l.parkedFd = -1;
      } else {
        std::string why;
        fd = setting.kind == LineKind::Connect ? ConnectTo(setting.host, setting.port, why)
                                            : OpenDevice(setting.path, why);
        if (fd < 0) return Failed(settingText, why);
      }
      l.inFd = l.outFd = fd;
      l.ownFd = true;
      l.parkedSetting = std::string(settingText);
      break;
    case LineKind::Invalid:
      return Failed(settingText, "not a line setting");
  }
  l.inKind = KindOfFd(l.inFd);
  l.outKind = KindOfFd(l.outFd);
  bool device = setting.kind == LineKind::Path;
  if (l.inKind == FdKind::Serial || l.inKind == FdKind::Pty)
    l.inTermiosSaved = MakeRaw(l.inFd, device, l.inTermios);
  if (l.outFd != l.inFd && (l.outKind == FdKind::Serial || l.outKind == FdKind::Pty))
    l.outTermiosSaved = MakeRaw(l.outFd, device, l.outTermios);
  for (int f : {l.inFd, l.outFd}) {
    if (KindOfFd(f) != FdKind::Socket) continue;
    int one = 1;  // keystroke echoes must not wait for the previous segment's ACK
    setsockopt(f, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  if (l.outKind == FdKind::Pipe) {
    // A pipe write has no MSG_NOSIGNAL: a closed reader must not kill the door.
    struct sigaction old{};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
      signal(SIGPIPE, SIG_IGN);
  }

  l.open = true;
  l.settingText = std::string(settingText);
  l.lineKind = setting.kind;
  l.telnet = setting.telnet;
  std::string charset = platform::GetEnv("BIXO_CHARSET");
  for (char& c : charset) c = char(std::tolower(uint8_t(c)));
  l.utf8 = charset == "utf8" || charset == "utf-8";
  l.lost = false;
  l.telnetState = TelnetState{};
  l.utf8In = Utf8Decoder{};
  l.avatarOut = AvatarTracker{};
  ResetTransmit();
  l.rxHead = l.rxLen = 0;
  if (l.telnet && TelnetOfferWanted()) {
    std::string offer;
    TelnetOffer(l.telnetState, offer);
    QueueRaw(offer);  // goes out with the first flush, ahead of the first screen
  }
  platform::WatchFd(l.inFd);
  platform::AddFlushHook(FlushTransmit);
  return true;
}

// Releases the line: modes back, no longer watched; a descriptor we opened is parked.
void CloseLine() {
  LineState& l = line;
  if (!l.open) return;
  platform::UnwatchFd(l.inFd);
  if (l.inTermiosSaved) platform::SetTerminalModes(l.inFd, l.inTermios);
  if (l.outTermiosSaved) platform::SetTerminalModes(l.outFd, l.outTermios);
  int parked = -1;
  std::string parkedSetting;
  if (l.ownFd) {
    if (l.lost) {
      close(l.inFd);  // a dead connection or device is not worth keeping
    } else {
      parked = l.inFd;
      parkedSetting = l.settingText;
    }
  }
  if (l.parkedFd >= 0 && l.parkedFd != parked) close(l.parkedFd);
  l = LineState{};
  l.parkedFd = parked;
  l.parkedSetting = parkedSetting;
}

// Closes a descriptor kept from an earlier open.
void ForgetParkedLine() {
  if (line.parkedFd >= 0) close(line.parkedFd);
  line.parkedFd = -1;
  line.parkedSetting.clear();
}

// The line named as COMn with its setting, and the system's reason.
std::string LineOpenFailure() {
  if (openFailure.text.empty()) return {};
  return "COM" + std::to_string(fossil.FossilPort + 1) + " " + openFailure.text;
}

}  // namespace bixo::door::link
