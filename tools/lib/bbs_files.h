#pragma once
// A stand-in for RemoteAccess: writes the files a BBS leaves for a door (CONFIG.RA, MODEM.RA,
// EXITINFO.BBS, DORINFO1.DEF, LANGUAGE.RA, a .RAL prompt file, LIMITS.RA, USERON.BBS) from
// field values, in the door's own record layouts. BbsLayout holds every value; change fields,
// then WriteBbsTree, or build single records with the Make* functions and write them with
// WriteFileBytes. Nothing here is part of the door.
#include <cstdint>
#include <string>
#include <vector>

#include <bixo/door/core/ra_records.h>
#include "door/session/node_files.h"

namespace tools {

// One prompt of a .RAL file: colour byte (0 = none) and text (raw bytes, 00h/FFh allowed).
struct RalPrompt {
  uint8_t colour = 0;
  std::string text;
};

struct LanguageEntry {
  std::string name;     // string[20]
  std::string ralFile;  // string[60], used by the door as stored
  std::string textDir;  // string[60]
};

struct LimitsEntry {
  uint16_t level = 0;
  uint16_t dailyLimit = 0;
  uint16_t localDownload = 0;   // offset 26 (speed 0)
  uint16_t otherDownload = 0;   // offset 48
};

struct UserOnEntry {
  std::string name, alias, city;
  uint8_t line = 1;
};

struct BbsLayout {
  // CONFIG.RA
  uint16_t configVersion = 0x0200;
  std::string systemDir;        // DOS or Linux path, absolute for a real tree
  std::string logFile;
  std::string textDir;
  std::string semaphoreDir;
  bool multiLine = true;
  bool shortLog = false;
  std::string pagingStart[7] = {"08:00", "08:00", "08:00", "08:00", "08:00", "08:00", "08:00"};
  std::string pagingEnd[7] = {"22:00", "22:00", "22:00", "22:00", "22:00", "22:00", "22:00"};
  uint8_t statusFg = 0, statusBg = 7, highlightFg = 15, highlightBg = 7;
  // MODEM.RA
  std::string errorFreeSuffix = "/ARQ";
  // EXITINFO.BBS: a local caller
  uint16_t baud = 0;
  std::string userName = "Sysop Demo";
  std::string userHandle = "Sysop";
  std::string userLocation = "Demo City";
  uint8_t attributes1 = 0x08 | 0x02;  // ANSI graphics, screen clearing
  uint8_t attributes2 = 0;            // 0x02: AVATAR
  uint16_t security = 100;
  uint16_t timeLeft = 60;
  int16_t elapsedToday = 0;
  uint16_t downloadLimit = 1000;
  uint8_t languageNumber = 1;
  uint8_t dateFormat = 1;
  uint8_t statusLinePage = 1;
  uint16_t screenLength = 24;
  std::string timeOfCreation = "11:59";
  std::string lastCallDate = "12-21-26";
  // DORINFO1.DEF: its fourth line names the port
  std::string comLine = "COM0";
  std::string lineEnd = "\r\n";
  // LANGUAGE.RA, LIMITS.RA, USERON.BBS
  std::vector<LanguageEntry> languages = {{"English", "ENGLISH.RAL", ""}};
  std::vector<LimitsEntry> limits = {{10, 30, 100, 50}, {100, 60, 1000, 500}, {255, 120, 9999, 9999}};
  std::vector<UserOnEntry> usersOn = {{"Sysop Demo", "Sysop", "Demo City", 1}};
  // Which files to write (tests leave some out).
  bool writeConfig = true, writeModem = true, writeExitInfo = true, writeDorInfo = true,
       writeLanguage = true, writeRal = true, writeLimits = true, writeUserOn = true;
  std::string ralName = "ENGLISH.RAL";  // the .RAL file written into the tree
};

bixo::door::core::RaConfigRecord MakeConfig(const BbsLayout& s);
bixo::door::core::ModemConfigRecord MakeModem(const BbsLayout& s);
bixo::door::core::ExitInfoRecord MakeExitInfo(const BbsLayout& s);
std::string MakeDorInfo(const BbsLayout& s);
bixo::door::core::LanguageRecordType MakeLanguage(const LanguageEntry& e);
bixo::door::core::LimitsRecord MakeLimits(const LimitsEntry& e);
bixo::door::core::UserOnRecordType MakeUserOn(const UserOnEntry& e);

// The stored 16-bit index value for a real byte position (stored - stored div 256 = real).
uint16_t RalStoredPosition(uint32_t real);
// A .RAL file with prompts 1..n (prompts[k - 1] is prompt k).
std::vector<uint8_t> MakeRal(const std::vector<RalPrompt>& prompts);
// Our own English prompt file: the built-in texts and the texts around a sysop shell.
std::vector<RalPrompt> EnglishPrompts();

// Writes bytes to a file, replacing it; false on error.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);
template <typename Rec>
bool WriteRecordFile(const std::string& path, const Rec& rec) {
  return WriteFileBytes(path, rec.bytes.data(), rec.bytes.size());
}

// The demo BBS's values. With an absolute directory (ending in '/') CONFIG.RA and LANGUAGE.RA
// name files there; with an empty one the tree is portable (no system directory, bare names)
// and works when the door starts inside it.
BbsLayout DemoLayout(const std::string& absDir);

// The layout's paths longer than the fields that hold them, one description each.
std::vector<std::string> PathsTooLong(const BbsLayout& s);

// Writes the whole tree into dir (created when missing); false on any error, and without
// writing anything when a path is too long for its field (said on standard error).
bool WriteBbsTree(const std::string& dir, const BbsLayout& s);

}  // namespace tools
