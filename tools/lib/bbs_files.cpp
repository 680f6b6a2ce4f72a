// Builds RemoteAccess's files from field values with the door's record types, and writes a
// whole BBS tree. Plain C++ file output: the tool must work without the door's platform layer.
#include "tools/lib/bbs_files.h"

#include <filesystem>
#include <fstream>

#include "door/texts/prompts.h"

namespace tools {

using namespace door::core;

// CONFIG.RA with the layout's version, directories, flags, colours and paging hours.
RaConfigRecord MakeConfig(const BbsLayout& s) {
  RaConfigRecord r;
  r.SetU16(0, s.configVersion);
  for (int d = 0; d < 7; ++d) {
    r.SetStr(595 + 6 * d, 5, s.pagingStart[d]);
    r.SetStr(637 + 6 * d, 5, s.pagingEnd[d]);
  }
  r.SetStr(812, 60, s.textDir);
  r.SetStr(1056, 60, s.systemDir);
  r.SetStr(1410, 60, s.logFile);
  r.SetU8(1524, s.statusFg);
  r.SetU8(1525, s.statusBg);
  r.SetU8(1528, s.highlightFg);
  r.SetU8(1529, s.highlightBg);
  r.SetFlag(1538, s.multiLine);
  r.SetFlag(1547, s.shortLog);
  r.SetStr(3027, 60, s.semaphoreDir);
  return r;
}

// MODEM.RA with the error-free suffix.
ModemConfigRecord MakeModem(const BbsLayout& s) {
  ModemConfigRecord r;
  r.SetStr(843, 15, s.errorFreeSuffix);
  return r;
}

// EXITINFO.BBS for the layout's caller.
ExitInfoRecord MakeExitInfo(const BbsLayout& s) {
  ExitInfoRecord r;
  r.SetU16(0, s.baud);
  r.SetS32(2, 1234);
  r.SetStr(6, 35, "Last Caller");
  r.SetStr(241, 35, s.userName);
  r.SetStr(277, 25, s.userLocation);
  r.SetStr(507, 35, s.userHandle);
  r.SetStr(666, 8, s.lastCallDate);
  r.SetU8(675, s.attributes1);
  r.SetU8(676, s.attributes2);
  r.SetU16(691, s.security);
  r.SetS32(697, 42);
  r.SetS16(721, s.elapsedToday);
  r.SetU16(723, s.screenLength);
  r.SetU8(1156, s.languageNumber);
  r.SetU8(1157, s.dateFormat);
  r.SetU16(1293, s.timeLeft);
  r.SetU16(1305, s.downloadLimit);
  r.SetStr(1307, 5, s.timeOfCreation);
  r.SetU8(2263, s.statusLinePage);
  return r;
}

// DORINFO1.DEF's twelve lines, the port on the fourth.
std::string MakeDorInfo(const BbsLayout& s) {
  std::string first = s.userName, last;
  if (size_t sp = first.find(' '); sp != std::string::npos) {
    last = first.substr(sp + 1);
    first = first.substr(0, sp);
  }
  const std::string graphics = (s.attributes2 & 0x02) ? "2" : (s.attributes1 & 0x08) ? "1" : "0";
  const std::string lines[] = {"BIXO DEMO BBS", "SYSOP", "DEMO", s.comLine,
                               std::to_string(s.baud) + " BAUD,N,8,1", "0", first, last,
                               s.userLocation, graphics, std::to_string(s.security),
                               std::to_string(s.timeLeft)};
  std::string out;
  for (const auto& l : lines) out += l + s.lineEnd;
  return out;
}

// One LANGUAGE.RA record.
LanguageRecordType MakeLanguage(const LanguageEntry& e) {
  LanguageRecordType r;
  r.SetStr(0, 20, e.name);
  r.SetStr(22, 60, e.ralFile);
  r.SetStr(144, 60, e.textDir);
  return r;
}

// One LIMITS.RA record: level, daily limit, local and other-speed download limits.
LimitsRecord MakeLimits(const LimitsEntry& e) {
  LimitsRecord r;
  r.SetU16(0, e.level);
  r.SetU16(2, e.dailyLimit);
  r.SetU16(26, e.localDownload);
  r.SetU16(48, e.otherDownload);
  return r;
}

// One USERON.BBS record.
UserOnRecordType MakeUserOn(const UserOnEntry& e) {
  UserOnRecordType r;
  r.SetStr(0, 35, e.name);
  r.SetStr(36, 35, e.alias);
  r.SetU8(72, e.line);
  r.SetStr(75, 25, e.city);
  return r;
}

// The smallest stored value that the door turns back into real (real = stored - stored div 256).
uint16_t RalStoredPosition(uint32_t real) {
  uint32_t s = real;
  while (s - s / 256 < real) ++s;
  return uint16_t(s);
}

// The count, the index of stored positions, then colour byte and text of each prompt.
std::vector<uint8_t> MakeRal(const std::vector<RalPrompt>& prompts) {
  const size_t n = prompts.size();
  std::vector<uint8_t> out(2 + 2 * n, 0);
  out[0] = uint8_t(n);
  out[1] = uint8_t(n >> 8);
  for (size_t k = 1; k <= n; ++k) {
    uint16_t stored = RalStoredPosition(uint32_t(out.size()));
    out[2 * k] = uint8_t(stored);
    out[2 * k + 1] = uint8_t(stored >> 8);
    out.push_back(prompts[k - 1].colour);
    out.insert(out.end(), prompts[k - 1].text.begin(), prompts[k - 1].text.end());
  }
  return out;
}

// Prompts 1..653: the built-in texts, warnings in colour, and texts around a sysop shell.
std::vector<RalPrompt> EnglishPrompts() {
  std::vector<RalPrompt> p(653);
  for (uint16_t k = 1; k <= p.size(); ++k) p[k - 1].text = door::texts::DefaultPrompt(k);
  p[65 - 1].colour = 14;
  p[66 - 1].colour = 12;
  p[67 - 1].colour = 12;
  p[72 - 1].text = "The sysop has gone to the DOS prompt, please wait ...";
  p[73 - 1].text = "The sysop is back.";
  return p;
}

// Creates or truncates path and writes the bytes.
bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(f.flush());
}

// The demo's values: paths into absDir, or bare names for a portable tree.
BbsLayout DemoLayout(const std::string& absDir) {
  BbsLayout layout;
  layout.systemDir = absDir;
  layout.logFile = absDir + "RA.LOG";
  layout.languages[0].ralFile = absDir + layout.ralName;
  return layout;
}

// A file of records, one made from each entry, in order.
template <typename Entry, typename Make>
bool WriteRecords(const std::string& path, const std::vector<Entry>& entries, Make make) {
  std::vector<uint8_t> bytes;
  for (const Entry& e : entries) {
    auto r = make(e);
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  }
  return WriteFileBytes(path, bytes.data(), bytes.size());
}

// Every file the layout asks for, under RemoteAccess's upper-case names.
bool WriteBbsTree(const std::string& dir, const BbsLayout& s) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string d = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  bool ok = true;
  if (s.writeConfig) ok &= WriteRecordFile(d + "CONFIG.RA", MakeConfig(s));
  if (s.writeModem) ok &= WriteRecordFile(d + "MODEM.RA", MakeModem(s));
  if (s.writeExitInfo) ok &= WriteRecordFile(d + "EXITINFO.BBS", MakeExitInfo(s));
  if (s.writeDorInfo) {
    std::string dor = MakeDorInfo(s);
    ok &= WriteFileBytes(d + "DORINFO1.DEF", dor.data(), dor.size());
  }
  if (s.writeLanguage) ok &= WriteRecords(d + "LANGUAGE.RA", s.languages, MakeLanguage);
  if (s.writeRal) {
    auto ral = MakeRal(EnglishPrompts());
    ok &= WriteFileBytes(d + s.ralName, ral.data(), ral.size());
  }
  if (s.writeLimits) ok &= WriteRecords(d + "LIMITS.RA", s.limits, MakeLimits);
  if (s.writeUserOn) ok &= WriteRecords(d + "USERON.BBS", s.usersOn, MakeUserOn);
  return ok;
}

}  // namespace tools
