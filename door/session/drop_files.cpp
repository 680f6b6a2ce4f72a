// DOOR32.SYS, DOOR.SYS and DORINFO1.DEF. All are text files of one field per line; lines are
// read with the other BBS text files' reader (CR LF, CR or LF). A parse keeps what the door uses
// and checks only what would make the session wrong: the line, the caller's name, the minutes
// left. Fields a BBS leaves empty or writes out of range fall back to a local RemoteAccess
// session's values.
#include "door/session/drop_files.h"
#include "door/session/door_arguments.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>

#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"

namespace bixo::door::session {

namespace {

using core::Lib;

constexpr size_t kDoor32Lines = 11;
constexpr size_t kDoorSysOldLines = 31;
constexpr size_t kDoorSysLines = 52;
constexpr size_t kDorInfoLines = 13;
constexpr size_t kMaxLineLength = 80;
constexpr uint16_t kSocketSpeed = 38400;   // a socket with no speed given: what most BBSes write
constexpr uint16_t kScreenLength = 24;     // RemoteAccess's page length for a 25-line screen

struct DropFilesState {
  DropFileSession session;
};
DropFilesState drop;
BIXO_STATE(drop);

std::string Trimmed(const std::string& s) { return std::string(util::Trim(s)); }

// A whole decimal number, optionally signed; false for anything else.
bool ParseLong(const std::string& text, long& value) {
  std::string t = Trimmed(text);
  if (t.empty() || t.size() > 10) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  value = t[0] == '-' ? -v : v;
  return true;
}

// A number field that may be empty or garbage: fallback then.
long NumberOr(const std::vector<std::string>& lines, size_t lineNo, long fallback) {
  long v = 0;
  if (lineNo > lines.size() || !ParseLong(lines[lineNo - 1], v)) return fallback;
  return v;
}

std::string Text(const std::vector<std::string>& lines, size_t lineNo) {
  return lineNo <= lines.size() ? Trimmed(lines[lineNo - 1]) : std::string();
}

// A field as the message quotes it: printable, short.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text.substr(0, 20)) out += std::isprint(uint8_t(c)) ? c : '?';
  if (text.size() > 20) out += "...";
  return out + "\"";
}

// A date as RemoteAccess keeps it, MM-DD-YY: a four-digit year loses its century.
std::string ShortDate(const std::string& date) {
  if (date.size() == 10 && date[2] == '-' && date[5] == '-') return date.substr(0, 6) + date.substr(8);
  return date;
}

DropFileParse Problem(std::string text) {
  DropFileParse p;
  p.problem = std::move(text);
  return p;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
  return true;
}

// "COM1:" (also without the colon) gives 1; -1 when the text names no COM port.
int ComPortOf(const std::string& text) {
  std::string t = Trimmed(text);
  if (!t.empty() && t.back() == ':') t.pop_back();
  if (t.size() < 4 || t.size() > 6 || !EqualNoCase(t.substr(0, 3), "COM")) return -1;
  long n = 0;
  if (!ParseLong(t.substr(3), n) || n < 0 || n > 255 || t[3] == '-' || t[3] == '+') return -1;
  return int(n);
}

// A name inside a directory, matched whatever its case; empty when there is none.
std::string FindInDirectory(const std::string& dir, const char* name) {
  std::string d = dir;
  if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
  std::string path = platform::MapPath(d + name);
  return platform::FileExists(path) ? path : std::string();
}

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// DORINFO1.DEF, or DORINFO<n>.DEF as some BBSes number it by node, whatever the case.
bool IsDorInfoName(const std::string& base) {
  if (base.size() < 12 || !EqualNoCase(base.substr(0, 7), "DORINFO") ||
      !EqualNoCase(base.substr(base.size() - 4), ".DEF"))
    return false;
  for (size_t i = 7; i + 4 < base.size(); ++i)
    if (!std::isdigit(uint8_t(base[i]))) return false;
  return true;
}

// The kind of a drop file named by the sysop: by its name, else by its first line.
DropFileKind KindOfNamedFile(const std::string& path) {
  std::string base = path.substr(path.find_last_of("/\\") + 1);
  if (EqualNoCase(base, "DOOR32.SYS")) return DropFileKind::Door32Sys;
  if (EqualNoCase(base, "DOOR.SYS")) return DropFileKind::DoorSys;
  if (IsDorInfoName(base)) return DropFileKind::DorInfo;
  auto first = core::ReadTextLines(path, 1, kMaxLineLength);
  if (first && !first->empty() && ComPortOf((*first)[0]) >= 0) return DropFileKind::DoorSys;
  return DropFileKind::Door32Sys;
}

// A path as messages and the log name it: a relative one (a BBS that passes the bare name)
// counts from the start directory, so the sysop learns where the door looked.
std::string WholePath(const std::string& given) {
  std::string path = platform::MapPath(given);
  if (!path.empty() && path[0] != '/') path = Lib.StartDir + path;
  return path;
}

// A drop file given as a file or a directory; kind None when there is nothing there.
DropFileLocation Locate(const std::string& given) {
  DropFileLocation where;
  const std::string path = WholePath(given);
  if (IsDirectory(path)) {
    if (std::string p = FindInDirectory(path, "DOOR32.SYS"); !p.empty()) {
      where = {DropFileKind::Door32Sys, p};
    } else if (std::string q = FindInDirectory(path, "DOOR.SYS"); !q.empty()) {
      where = {DropFileKind::DoorSys, q};
    }
    return where;
  }
  // A named file counts even when it is missing: the sysop then learns that it won't read.
  return {KindOfNamedFile(path), path};
}

// The descriptor of a DOOR32.SYS line is one the BBS left open for us: a socket for telnet,
// any open descriptor for a serial port.
bool CheckHandle(const DropFileSession& s, std::string* problem) {
  if (s.local) return true;
  // A line named by hand replaces the file's, its comm type and handle included.
  if (!platform::GetEnv("BIXO_COM" + std::to_string(s.comPort)).empty()) return true;
  if (s.kind != DropFileKind::Door32Sys) return true;
  if (s.commHandle < 0) {
    *problem = "line 2 (comm handle) is -1: the BBS shares no line with the door; name it in "
               "BIXO_COM1 (stdio, or connect:HOST:PORT)";
    return false;
  }
  struct stat st{};
  const bool open = fcntl(s.commHandle, F_GETFD) != -1 && fstat(s.commHandle, &st) == 0;
  if (s.commType == 2 && !(open && S_ISSOCK(st.st_mode))) {
    *problem = "line 2 (comm handle): descriptor " + std::to_string(s.commHandle) +
               " is not an open socket";
    return false;
  }
  if (s.commType == 1 && !open) {
    *problem = "line 2 (comm handle): descriptor " + std::to_string(s.commHandle) + " is not open";
    return false;
  }
  return true;
}

}  // namespace

// 1 comm type, 2 handle, 3 baud, 4 BBS, 5 user record, 6 real name, 7 alias, 8 security,
// 9 minutes left, 10 emulation, 11 node.
DropFileParse ParseDoor32Sys(const std::vector<std::string>& lines) {
  if (lines.empty()) return Problem("the file is empty");
  long type = 0;
  if (!ParseLong(lines[0], type) || type < 0 || type > 2)
    return Problem("line 1 (comm type) is " + Quoted(lines[0]) + ", not 0, 1 or 2");
  if (lines.size() < kDoor32Lines)
    return Problem("it has " + std::to_string(lines.size()) + " lines, DOOR32.SYS has 11");
  DropFileParse p;
  DropFileSession& s = p.session;
  s.kind = DropFileKind::Door32Sys;
  s.commType = int(type);
  s.local = type == 0;
  if (!s.local) {
    long fd = 0;
    // -1: a BBS that runs the door on stdio or a socket of its own shares no descriptor.
    if (!ParseLong(lines[1], fd) || fd < -1 || fd > 1 << 20)
      return Problem("line 2 (comm handle) is " + Quoted(lines[1]) + ", not a descriptor");
    s.commHandle = int(fd);
    s.comPort = 1;
  }
  s.baud = NumberOr(lines, 3, 0);
  s.userRecord = NumberOr(lines, 5, 0);
  s.realName = Text(lines, 6);
  s.alias = Text(lines, 7);
  if (s.realName.empty() && s.alias.empty()) return Problem("lines 6 and 7 give no user name");
  s.security = NumberOr(lines, 8, 0);
  if (!ParseLong(lines[8], s.minutesLeft))
    return Problem("line 9 (minutes left) is " + Quoted(lines[8]) + ", not a number");
  if (s.minutesLeft < 0)
    return Problem("line 9 (minutes left) is " + std::to_string(s.minutesLeft) + ", below 0");
  switch (NumberOr(lines, 10, 1)) {
    case 0: s.graphics = DropGraphics::Plain; break;
    case 2: s.graphics = DropGraphics::Avatar; break;
    default: s.graphics = DropGraphics::Ansi; break;  // 1 ANSI, 3 RIP, 4 maximum: ANSI
  }
  long node = NumberOr(lines, 11, 1);
  s.node = node >= 1 && node <= 255 ? int(node) : 1;
  p.ok = true;
  return p;
}

// The lines a door uses: 1 port, 2 baud, 4 node, 10 name, 11 location, 12 and 13 phones,
// 15 security, 16 times called, 17 last call date, 18 seconds and 19 minutes left, 20 graphics,
// 21 screen length, 25 subscription date, 26 user record, 32 birth date, 36 handle (52-line
// form), 45 time of last call.
DropFileParse ParseDoorSys(const std::vector<std::string>& lines) {
  if (lines.empty()) return Problem("the file is empty");
  int port = ComPortOf(lines[0]);
  if (port < 0) return Problem("line 1 (port) is " + Quoted(lines[0]) + ", not COM0: to COM255:");
  if (lines.size() < kDoorSysOldLines)
    return Problem("it has " + std::to_string(lines.size()) +
                   " lines, DOOR.SYS has 52 (31 in its older form)");
  DropFileParse p;
  DropFileSession& s = p.session;
  s.kind = DropFileKind::DoorSys;
  s.baud = NumberOr(lines, 2, 0);
  s.local = port == 0 || s.baud <= 0;
  s.comPort = s.local ? 0 : port;
  long node = NumberOr(lines, 4, 1);
  s.node = node >= 1 && node <= 255 ? int(node) : 1;
  s.realName = Text(lines, 10);
  s.location = Text(lines, 11);
  s.voicePhone = Text(lines, 12);
  s.dataPhone = Text(lines, 13);
  s.security = NumberOr(lines, 15, 0);
  s.timesCalled = NumberOr(lines, 16, 0);
  s.lastCallDate = Text(lines, 17);
  long seconds = 0;
  const bool haveSeconds = ParseLong(Text(lines, 18), seconds);
  if (!ParseLong(Text(lines, 19), s.minutesLeft)) {
    if (!haveSeconds) return Problem("lines 18 and 19 (time left) are not numbers");
    s.minutesLeft = seconds < 0 ? -1 : seconds / 60;
  }
  if (s.minutesLeft < 0 || (haveSeconds && seconds < 0))
    return Problem("the time left (lines 18, 19) is below 0");
  std::string graphics = Text(lines, 20);
  s.graphics = EqualNoCase(graphics, "NG") ? DropGraphics::Plain : DropGraphics::Ansi;
  long length = NumberOr(lines, 21, 0);
  s.screenLength = length >= 1 && length <= 255 ? int(length) : 0;
  s.subscriptionDate = Text(lines, 25);
  s.userRecord = NumberOr(lines, 26, 0);
  s.birthDate = Text(lines, 32);
  s.alias = Text(lines, 36);
  s.lastCallTime = Text(lines, 45);
  if (s.realName.empty() && s.alias.empty()) return Problem("line 10 gives no user name");
  p.ok = true;
  return p;
}

// 1 BBS, 2 and 3 the sysop's names, 4 port (the fourth character its digit, as RemoteAccess
// reads it; COM0 local), 5 baud ("57600" or "57600 BAUD,N,8,1"), 6 network, 7 and 8 the caller's
// first and last name, 9 location, 10 graphics, 11 security, 12 minutes left, 13 FOSSIL flag.
// It carries no node, record number, handle or screen length: those keep the local session's.
DropFileParse ParseDorInfo(const std::vector<std::string>& lines) {
  if (lines.empty()) return Problem("the file is empty");
  if (lines.size() < kDorInfoLines)
    return Problem("it has " + std::to_string(lines.size()) + " lines, DORINFO1.DEF has 13");
  const std::string port = Text(lines, 4);
  if (port.size() < 4 || !EqualNoCase(port.substr(0, 3), "COM") || !std::isdigit(uint8_t(port[3])))
    return Problem("line 4 (port) is " + Quoted(port) + ", not COM0 to COM9");
  DropFileParse p;
  DropFileSession& s = p.session;
  s.kind = DropFileKind::DorInfo;
  const int com = port[3] - '0';
  // Only a speed given as 0 makes it local; a speed that won't read is a line of unknown speed.
  const std::string baud = Text(lines, 5);
  size_t digits = 0;
  while (digits < baud.size() && digits < 9 && std::isdigit(uint8_t(baud[digits]))) ++digits;
  if (digits > 0) ParseLong(baud.substr(0, digits), s.baud);
  s.local = com == 0 || (digits > 0 && s.baud == 0);
  s.comPort = s.local ? 0 : com;
  // Some BBSes (ENiGMA½) write the account name on both name lines: it is then one name.
  const std::string first = Text(lines, 7), last = Text(lines, 8);
  s.realName = last.empty() || EqualNoCase(first, last) ? first : first + " " + last;
  if (s.realName.empty()) s.realName = last;
  if (s.realName.empty()) return Problem("lines 7 and 8 give no user name");
  s.location = Text(lines, 9);
  s.graphics = NumberOr(lines, 10, 1) == 0 ? DropGraphics::Plain : DropGraphics::Ansi;
  s.security = NumberOr(lines, 11, 0);
  if (!ParseLong(lines[11], s.minutesLeft))
    return Problem("line 12 (minutes left) is " + Quoted(lines[11]) + ", not a number");
  if (s.minutesLeft < 0)
    return Problem("line 12 (minutes left) is " + std::to_string(s.minutesLeft) + ", below 0");
  p.ok = true;
  return p;
}

const char* DropFileKindName(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::DoorSys: return "DOOR.SYS";
    case DropFileKind::DorInfo: return "DORINFO1.DEF";
    default: return "DOOR32.SYS";
  }
}

// The argument, BIXO_DROPFILE, then the current directory.
DropFileLocation FindDropFile() {
  if (std::string named = ReadDoorArguments().dropFile; !named.empty()) return Locate(named);
  if (std::string env = platform::GetEnv("BIXO_DROPFILE"); !env.empty()) return Locate(env);
  return Locate(Lib.StartDir);
}

// The argument, else BIXO_DROPFILE, else the current directory: where FindDropFile looks.
std::string DropFileSearchPlace() {
  if (std::string named = ReadDoorArguments().dropFile; !named.empty()) return WholePath(named);
  if (std::string env = platform::GetEnv("BIXO_DROPFILE"); !env.empty()) return WholePath(env);
  return Lib.StartDir;
}

// Reads the lines, parses them by kind and checks the line's descriptor.
bool ReadDropFile(const DropFileLocation& where, std::string* problem) {
  const std::string name = std::string(DropFileKindName(where.kind)) + " " + where.path;
  auto lines = core::ReadTextLines(where.path, kDoorSysLines, 255);
  if (!lines) {
    *problem = name + ": it cannot be read";
    return false;
  }
  DropFileParse p = where.kind == DropFileKind::DoorSys   ? ParseDoorSys(*lines)
                    : where.kind == DropFileKind::DorInfo ? ParseDorInfo(*lines)
                                                          : ParseDoor32Sys(*lines);
  std::string why = p.problem;
  if (p.ok && !CheckHandle(p.session, &why)) p.ok = false;
  if (!p.ok) {
    *problem = name + ": " + why;
    return false;
  }
  drop.session = p.session;
  return true;
}

const DropFileSession& DropSession() { return drop.session; }

// Into the zeroed record: the caller, the time, the graphics; the line for the link.
void FillSessionFromDropFile(const DropFileSession& s) {
  core::ExitInfoRecord& e = core::WritableExitInfo();
  uint16_t baud = 0;
  if (!s.local) baud = s.baud <= 0 ? kSocketSpeed : s.baud > 65535 ? 65535 : uint16_t(s.baud);
  e.SetBaudRate(baud);
  const std::string& name = s.realName.empty() ? s.alias : s.realName;
  e.SetUserName(name);
  e.SetUserHandle(s.alias.empty() ? name : s.alias);
  e.SetUserLocation(s.location);
  e.SetDataPhone(s.dataPhone);
  e.SetVoicePhone(s.voicePhone);
  e.SetLastCallTime(s.lastCallTime);
  e.SetLastCallDate(ShortDate(s.lastCallDate));
  e.SetBirthDate(ShortDate(s.birthDate));
  e.SetSubscriptionDate(ShortDate(s.subscriptionDate));
  uint8_t attr1 = e.UserAttributes1() & ~0x08, attr2 = e.UserAttributes2() & ~0x02;
  if (s.graphics == DropGraphics::Ansi) attr1 |= 0x08;
  if (s.graphics == DropGraphics::Avatar) attr2 |= 0x02;
  e.SetUserAttributes1(attr1);
  e.SetUserAttributes2(attr2);
  e.SetSecurity(s.security < 0 ? 0 : s.security > 65535 ? 65535 : uint16_t(s.security));
  e.SetTimesCalled(int32_t(s.timesCalled < 0 ? 0 : s.timesCalled));
  e.SetScreenLength(s.screenLength ? uint16_t(s.screenLength) : kScreenLength);
  e.SetLanguageNumber(1);  // language 1, dates as MM-DD-YY: RemoteAccess's own defaults
  e.SetDateFormat(1);
  // As RemoteAccess's own record: a caller always has at least a minute.
  long minutes = s.minutesLeft > 65535 ? 65535 : s.minutesLeft;
  e.SetTimeLeft(uint16_t(minutes < 1 ? 1 : minutes));
  e.SetUserRecordNumber(int16_t(s.userRecord < 0 || s.userRecord > 32767 ? 0 : s.userRecord));
  Lib.AnsiMode = (attr1 & 0x08) != 0;
  Lib.AvatarMode = (attr2 & 0x02) != 0;
  Lib.NodeNumber = uint8_t(s.node);
  Lib.ComPort = uint8_t(s.comPort);
  link::fossil.DropFilePort = 255;
  link::fossil.DropFileLine.clear();
  if (s.kind == DropFileKind::Door32Sys && !s.local && s.commHandle >= 0) {
    link::fossil.DropFilePort = 0;  // COM1
    link::fossil.DropFileLine =
        (s.commType == 2 ? "telnet:" : "fd:") + std::to_string(s.commHandle);
  }
}

void ResetDropFiles() { drop = DropFilesState{}; }

}  // namespace bixo::door::session
