/*
 * Turns the settings in one BbsSpec into record bytes and text, and writes a small BBS directory
 * from them. The Make functions only build in memory, so their callers choose the path.
 * WriteBbsTree fills the configuration records itself and replaces whole files without a lock, so
 * it must run before other processes use the directory.
 */
#pragma once
// Until the demo BBS generator is in the tree: the few records the stand-in needs, in the
// generator's own shape (BbsSpec, Make*, WriteBbsTree), so the stand-in switches over unchanged.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/session/node_files.h"
#include "door/session/ra_files.h"

namespace tools {

struct LanguageEntry {
  std::string name, ralFile, textDir;
};
struct UserOnEntry {
  std::string name, alias, city;
  uint8_t line = 1;
};

struct BbsSpec {
  std::string systemDir, logFile;
  bool multiLine = true;
  uint16_t baud = 0;
  std::string userName = "Sysop Demo", userHandle = "Sysop", userLocation = "Demo City";
  // 0x0A sets bits 1 and 3.
  uint8_t attributes1 = 0x0A, attributes2 = 0;
  uint16_t security = 100, timeLeft = 60;
  std::string comLine = "COM0";
  std::vector<LanguageEntry> languages = {{"English", "ENGLISH.RAL", ""}};
  std::vector<UserOnEntry> usersOn;
  bool writeExitInfo = true, writeDorInfo = true;
  std::string ralName = "ENGLISH.RAL";
};

inline bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  // A failed open or write leaves the stream failed, so this one test covers both; flushing first
  // brings out errors the destructor would swallow.
  return bool(f.flush());
}
template <typename Rec>
bool WriteRecordFile(const std::string& path, const Rec& rec) {
  return WriteFileBytes(path, rec.bytes.data(), rec.bytes.size());
}

inline door::session::ExitInfoRecord MakeExitInfo(const BbsSpec& s) {
  door::session::ExitInfoRecord r;
  r.SetU16(0, s.baud);
  // A text field takes one byte more than its limit: 241 + 1 + 35 = 277, where the next one
  // starts.
  r.SetStr(241, 35, s.userName);
  r.SetStr(277, 25, s.userLocation);
  r.SetStr(507, 35, s.userHandle);
  r.SetU8(675, s.attributes1);
  r.SetU8(676, s.attributes2);
  r.SetU16(691, s.security);
  r.SetU16(723, 24);
  r.SetU8(1156, 1);
  r.SetU8(1157, 1);
  r.SetU16(1293, s.timeLeft);
  r.SetStr(1307, 5, "00:00");
  r.SetU8(2263, 1);
  return r;
}

inline std::string MakeDorInfo(const BbsSpec& s) {
  std::string out = "BIXO BBS\r\nSYSOP\r\nDEMO\r\n" + s.comLine + "\r\n" +
                    std::to_string(s.baud) + " BAUD,N,8,1\r\n0\r\n" + s.userName + "\r\n";
  return out;
}

inline door::session::UserOnRecordType MakeUserOn(const UserOnEntry& e) {
  door::session::UserOnRecordType r;
  r.SetStr(0, 35, e.name);
  r.SetStr(36, 35, e.alias);
  r.SetU8(72, e.line);
  r.SetStr(75, 25, e.city);
  return r;
}

// File names are appended directly, so dir must end in a slash.
inline bool WriteBbsTree(const std::string& dir, const BbsSpec& s) {
  std::error_code ec;
  // The error code is not checked: if the directory is missing, the first write fails.
  std::filesystem::create_directories(dir, ec);
  door::session::RaConfigRecord c;
  c.SetU16(0, 0x0200);
  c.SetStr(1056, 60, s.systemDir);
  c.SetStr(1410, 60, s.logFile);
  c.SetU8(1525, 7);
  c.SetU8(1528, 15);
  c.SetU8(1529, 7);
  c.SetFlag(1538, s.multiLine);
  door::session::ModemConfigRecord m;
  bool ok = WriteRecordFile(dir + "CONFIG.RA", c) && WriteRecordFile(dir + "MODEM.RA", m);
  std::vector<uint8_t> on;
  // Records are packed in list order; an entry's line number does not move it.
  for (const auto& e : s.usersOn) {
    auto r = MakeUserOn(e);
    on.insert(on.end(), r.bytes.begin(), r.bytes.end());
  }
  // With no users this leaves an empty file, dropping any earlier records.
  return ok && WriteFileBytes(dir + "USERON.BBS", on.data(), on.size());
}

}  // namespace tools
