// Builds RemoteAccess's files from field values with the door's record types, and writes a
// whole BBS tree. Plain C++ file output: the tool must work without the door's platform layer.
#include "tools/lib/bbs_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "door/texts/prompts.h"

namespace tools {

using namespace bixo::door::core;

// CONFIG.RA with the layout's version, directories, flags, colours and paging hours.
RaConfigRecord MakeConfig(const BbsLayout& s) {
  RaConfigRecord r;
  namespace f = raconfig;
  r.SetU16(f::Version, s.configVersion);
  for (int d = 0; d < 7; ++d) {
    r.SetStr(f::PagingStart[d], s.pagingStart[d]);
    r.SetStr(f::PagingEnd[d], s.pagingEnd[d]);
  }
  r.SetStr(f::TextFileDir, s.textDir);
  r.SetStr(f::SystemDir, s.systemDir);
  r.SetStr(f::LogFileName, s.logFile);
  r.SetU8(f::StatusFg, s.statusFg);
  r.SetU8(f::StatusBg, s.statusBg);
  r.SetU8(f::HighlightFg, s.highlightFg);
  r.SetU8(f::HighlightBg, s.highlightBg);
  r.SetFlag(f::MultiLine, s.multiLine);
  r.SetFlag(f::ShortLogStyle, s.shortLog);
  r.SetStr(f::SemaphoreDir, s.semaphoreDir);
  return r;
}

// MODEM.RA with the error-free suffix.
ModemConfigRecord MakeModem(const BbsLayout& s) {
  ModemConfigRecord r;
  r.SetStr(modemconfig::ErrorFreeSuffix, s.errorFreeSuffix);
  return r;
}

// EXITINFO.BBS for the layout's caller.
ExitInfoRecord MakeExitInfo(const BbsLayout& s) {
  ExitInfoRecord r;
  namespace f = exitinfo;
  r.SetU16(f::BaudRate, s.baud);
  r.SetS32(f::TotalCalls, 1234);
  r.SetStr(f::LastCallerName, "Last Caller");
  r.SetStr(f::UserName, s.userName);
  r.SetStr(f::UserLocation, s.userLocation);
  r.SetStr(f::UserHandle, s.userHandle);
  r.SetStr(f::LastCallDate, s.lastCallDate);
  r.SetU8(f::UserAttributes1, s.attributes1);
  r.SetU8(f::UserAttributes2, s.attributes2);
  r.SetU16(f::Security, s.security);
  r.SetS32(f::TimesCalled, 42);
  r.SetS16(f::ElapsedToday, s.elapsedToday);
  r.SetU16(f::ScreenLength, s.screenLength);
  r.SetU8(f::LanguageNumber, s.languageNumber);
  r.SetU8(f::DateFormat, s.dateFormat);
  r.SetU16(f::TimeLeft, s.timeLeft);
  r.SetU16(f::DownloadLimit, s.downloadLimit);
  r.SetStr(f::TimeOfCreation, s.timeOfCreation);
  r.SetU8(f::StatusLinePage, s.statusLinePage);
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
  r.SetStr(language::Name, e.name);
  r.SetStr(language::RalFile, e.ralFile);
  r.SetStr(language::TextFileDir, e.textDir);
  return r;
}

// One LIMITS.RA record: level, daily limit, local and other-speed download limits.
LimitsRecord MakeLimits(const LimitsEntry& e) {
  LimitsRecord r;
  r.SetU16(limits::Level, e.level);
  r.SetU16(limits::DailyLimit, e.dailyLimit);
  r.SetU16(DownloadLimitField(0), e.localDownload);
  r.SetU16(limits::OtherSpeedLimit, e.otherDownload);
  return r;
}

// One USERON.BBS record.
UserOnRecordType MakeUserOn(const UserOnEntry& e) {
  UserOnRecordType r;
  r.SetStr(useron::Name, e.name);
  r.SetStr(useron::Alias, e.alias);
  r.SetU8(useron::Line, e.line);
  r.SetStr(useron::City, e.city);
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
  for (uint16_t k = 1; k <= p.size(); ++k) p[k - 1].text = bixo::door::texts::DefaultPrompt(k);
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

// The layout's paths that are longer than their fields: written cut, they would send the door
// to another place.
std::vector<std::string> PathsTooLong(const BbsLayout& s) {
  std::vector<std::string> out;
  auto check = [&](const Field& f, const std::string& path) {
    if (path.size() > f.cap)
      out.push_back(std::string(f.name) + " holds " + std::to_string(f.cap) + " characters: " + path);
  };
  if (s.writeConfig) {
    check(raconfig::SystemDir, s.systemDir);
    check(raconfig::LogFileName, s.logFile);
    check(raconfig::TextFileDir, s.textDir);
    check(raconfig::SemaphoreDir, s.semaphoreDir);
  }
  if (s.writeLanguage)
    for (const LanguageEntry& e : s.languages) {
      check(language::RalFile, e.ralFile);
      check(language::TextFileDir, e.textDir);
    }
  return out;
}

// Every file the layout asks for, under RemoteAccess's upper-case names; nothing when a path
// does not fit its field.
bool WriteBbsTree(const std::string& dir, const BbsLayout& s) {
  if (auto tooLong = PathsTooLong(s); !tooLong.empty()) {
    for (const auto& t : tooLong) std::fprintf(stderr, "BBS tree %s: path too long: %s\n", dir.c_str(), t.c_str());
    return false;
  }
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
