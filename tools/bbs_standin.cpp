// bbs_standin: plays the BBS for RapToets. It lays out a RemoteAccess tree, takes telnet
// callers (or one socket it was handed), writes each caller's drop files on a node of its own,
// starts the door in a pseudo-terminal that stands for the sysop's console, shows that console
// on its own terminal, and reports what the door changed in EXITINFO.BBS. Not part of the door.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/lib/standin_listener.h"
#include "tools/lib/standin_nodes.h"
#include <bixo/util/command_line.h>
#include <bixo/version.h>

namespace {

// The name, the usage line, the option list and the version, from which the help, version and
// error answers are built. The options are parsed by hand in main, so a change there has to be
// repeated in this text.
constexpr bixo::util::ProgramText kProgram{
    "bbs_standin", "bbs_standin --listen PORT | --socket FD [options]",
    "Plays the BBS for RapToets: takes telnet callers (or one already connected), writes\n"
    "their drop files and starts the door for each.\n"
    "\n"
    "  --listen PORT        take telnet callers (PORT 0: any free port)\n"
    "  --socket FD          serve one caller already connected on FD\n"
    "options:\n"
    "  --bind ADDR          listen address (default 127.0.0.1, loopback only)\n"
    "  --once               serve one caller, then end with the door's exit code\n"
    "  --nodes N            number of lines (default 250)\n"
    "  --root DIR           the BBS tree (default: standin-bbs beside this program)\n"
    "  --door PROGRAM       the door (default: raptoets beside this program)\n"
    "  --time MINUTES       the caller's time limit (default 60)\n"
    "  --graphics MODE      ansi (default), avatar or none\n"
    "  --baud N             connection speed in the session record (default 38400)\n"
    "  --line telnet|fd     BIXO_COM1=telnet:N (default) or fd:N (raw socket)\n"
    "  --dropfile ra|door32|doorsys\n"
    "                       RemoteAccess files (default); DOOR32.SYS, the socket handed\n"
    "                       over; DOOR.SYS, the door on standard input and output\n"
    "  --name NAME          do not ask the caller's name (on nodes 2 and up the node\n"
    "                       number is added: the door finds its node by the name)\n"
    "  --charset utf8|cp437 do not ask the caller's character set\n"
    "  --console-log FILE   append the raw console bytes to FILE (*N: node number)\n"
    "  --quiet              do not show the door's console on this terminal\n"
    "  --help               show this text\n"
    "  --version            show the version\n",
    BIXO_VERSION};

// This program's directory, where the door is by default.
std::string ProgramDir() {
  // readlink writes no terminating NUL, so the string is built from the returned length. If the
  // link cannot be read, "./" makes the defaults relative to the current directory.
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, size_t(n));
  // Keeps the trailing slash, so main can append a file name directly: "/opt/bbs/bbs_standin"
  // gives "/opt/bbs/".
  return p.substr(0, p.rfind('/') + 1);
}

// Prints an answer and gives its exit code.
int Answer(const bixo::util::CommandLineAnswer& a) {
  std::fputs(a.out.c_str(), stdout);
  std::fputs(a.err.c_str(), stderr);
  return a.code;
}

// A reason and the usage line, exit code 2.
int Usage(const std::string& why) { return Answer(bixo::util::UsageError(kProgram, why)); }

// A TCP port written as decimal digits alone, 0 to 65535; -1 for anything else.
int PortNumber(const std::string& text) {
  // Five digits at most keep the sum within an int (99999 at the highest), so the range check at
  // the end is enough. The empty text of a missing value is refused here as well.
  if (text.empty() || text.size() > 5) return -1;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : -1;
}

}  // namespace

// Options, the BBS tree, then one caller or the listener.
int main(int argc, char** argv) {
  tools::ListenerOptions o;
  // An alias into o, so everything set through s also reaches RunListener, which gets o alone.
  tools::SessionOptions& s = o.session;
  // -1 means that no socket was given, as 0 is a valid descriptor.
  int socketFd = -1;
  bool listen = false;
  for (int i = 1; i < argc; ++i) {  // the help wins over whatever stands beside it
    if (std::strcmp(argv[i], "--help") == 0) return Answer(bixo::util::HelpAnswer(kProgram));
    if (std::strcmp(argv[i], "--version") == 0) return Answer(bixo::util::VersionAnswer(kProgram));
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so it must be called exactly once for each
    // option that has a value. At the end of the line it gives an empty text, which the port and
    // the options with fixed choices refuse and atoi reads as 0.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) return {};
      return argv[++i];
    };
    if (a == "--listen") {
      listen = true;
      o.port = PortNumber(value());
      if (o.port < 0) return Usage("--listen: a port of 0 to 65535 (0: any free one)");
    }
    else if (a == "--socket") socketFd = std::atoi(value().c_str());
    else if (a == "--bind") o.bind = value();
    else if (a == "--once") o.once = true;
    else if (a == "--nodes") o.maxNodes = std::atoi(value().c_str());
    else if (a == "--root") s.root = value();
    else if (a == "--door") s.door = value();
    else if (a == "--time") s.caller.timeLeft = uint16_t(std::atoi(value().c_str()));
    else if (a == "--baud") s.caller.baud = uint16_t(std::atoi(value().c_str()));
    else if (a == "--graphics") {
      std::string g = value();
      // AVATAR callers count as ANSI callers too, so "avatar" sets both flags and "none" clears
      // both.
      s.caller.ansi = g == "ansi" || g == "avatar";
      s.caller.avatar = g == "avatar";
      if (g != "ansi" && g != "avatar" && g != "none") return Usage("--graphics: ansi, avatar or none");
    } else if (a == "--line") {
      std::string l = value();
      if (l != "telnet" && l != "fd") return Usage("--line: telnet or fd");
      s.telnetLine = l == "telnet";
    } else if (a == "--dropfile") {
      std::string d = value();
      if (d == "ra") s.dropFile = tools::DropFileStyle::Ra;
      else if (d == "door32") s.dropFile = tools::DropFileStyle::Door32;
      else if (d == "doorsys") s.dropFile = tools::DropFileStyle::DoorSys;
      else return Usage("--dropfile: ra, door32 or doorsys");
    } else if (a == "--name") { s.caller.name = value(); s.askName = false; }
    else if (a == "--charset") {
      s.charset = value();
      if (s.charset != "utf8" && s.charset != "cp437") return Usage("--charset: utf8 or cp437");
    } else if (a == "--console-log") s.consoleLog = value();
    else if (a == "--quiet") o.watch = false;
    else return Usage(a.size() > 1 && a[0] == '-' ? "unknown option " + a : "unknown argument " + a);
  }
  // The two sides are equal when both ways of getting a caller were given or neither was; exactly
  // one is required.
  if (listen == (socketFd >= 0)) return Usage("give --listen PORT or --socket FD");
  // atoi gives 0 for text that is not a number, so such a speed ends here too.
  if (s.caller.baud == 0) return Usage("--baud: a caller's speed is never 0");
  // A limit of 0, also the result of a value without digits, is raised to one minute instead of
  // being refused.
  if (s.caller.timeLeft == 0) s.caller.timeLeft = 1;
  if (o.maxNodes < 1 || o.maxNodes > 255) return Usage("--nodes: 1 to 255");
  const std::string here = ProgramDir();
  // The defaults are filled in only after parsing, so an empty value for --root or --door also
  // selects the place beside this program.
  if (s.root.empty()) s.root = here + "standin-bbs";
  if (s.door.empty()) s.door = here + "raptoets";
  std::error_code ec;
  // An absolute path still names the same file after a change of working directory. With ec the
  // call does not throw; a failure leaves an empty path, which the access check below turns down.
  s.door = std::filesystem::absolute(s.door, ec).string();
  // Checked before the tree is laid out, so a wrong --door ends the program without writing
  // anything to disk.
  if (access(s.door.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bbs_standin: no door program at %s\n", s.door.c_str());
    return 1;
  }
  if (!tools::LayOutSystem(s.root)) {
    std::fprintf(stderr, "bbs_standin: cannot write the BBS tree in %s\n", s.root.c_str());
    return 1;
  }
  // A single caller on a descriptor opened elsewhere: no listener is started, and the caller gets
  // node 1.
  if (socketFd >= 0) {
    s.caller.node = 1;
    // The console is shown on standard output and takes keys from standard input only if this
    // terminal fits it; otherwise both descriptors keep their initial values and the session runs
    // unwatched.
    if (o.watch && tools::TerminalFitsConsole()) {
      s.watchFd = 1;
      s.keysFd = 0;
    }
    // Set up before the caller is served, so the handling is in place for the whole session.
    tools::HandleSessionSignals();
    int code = tools::ServeCaller(socketFd, s);
    // A negative result becomes 1, because an exit status keeps only the low eight bits and -1
    // would appear as 255. Other codes are passed on.
    return code < 0 ? 1 : code;
  }
  return tools::RunListener(o);
}
