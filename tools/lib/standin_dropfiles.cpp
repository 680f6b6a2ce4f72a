// DOOR32.SYS and DOOR.SYS from the caller's setup.
#include "tools/lib/standin_dropfiles.h"

#include <vector>

namespace tools {

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

// 1 comm type, 2 handle, 3 baud, 4 BBS, 5 user record, 6 real name, 7 alias, 8 security,
// 9 minutes left, 10 emulation, 11 node.
std::string MakeDoor32Sys(const CallerSetup& c, int handle) {
  const bool local = handle < 0;
  return Join({local ? "0" : "2", local ? "0" : std::to_string(handle),
               local ? "0" : std::to_string(c.baud), "BIXO BBS stand-in", std::to_string(c.node),
               c.name, c.name, std::to_string(c.security), std::to_string(c.timeLeft),
               c.avatar ? "2" : c.ansi ? "1" : "0", std::to_string(c.node)});
}

// The 52-line form; the lines a door does not use as BBSes commonly fill them.
std::string MakeDoorSys(const CallerSetup& c) {
  std::vector<std::string> l(52, "");
  l[0] = "COM" + std::to_string(c.comPort) + ":";
  l[1] = std::to_string(c.baud);
  l[2] = "8";
  l[3] = std::to_string(c.node);
  l[4] = "N";  // screen display off
  l[5] = "Y";  // printer toggle
  l[6] = "Y";  // page bell
  l[7] = "Y";  // caller alarm
  l[8] = "N";  // sysop next
  l[9] = c.name;
  l[10] = c.location;
  l[11] = "000-000-0000";
  l[12] = "000-000-0000";
  l[13] = "";  // password: never written
  l[14] = std::to_string(c.security);
  l[15] = "1";
  l[16] = "01-01-26";
  l[17] = std::to_string(c.timeLeft * 60);
  l[18] = std::to_string(c.timeLeft);
  l[19] = c.ansi || c.avatar ? "GR" : "NG";
  l[20] = "24";
  l[21] = "N";
  l[25] = std::to_string(c.node);
  l[34] = "Sysop";
  l[35] = c.name;
  l[43] = "00:00";
  l[44] = "00:00";
  return Join(l);
}

}  // namespace tools
