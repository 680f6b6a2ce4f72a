// The RemoteAccess drop and configuration files. Each file is read whole into its fixed-size
// record (a shorter file fills only its own length, the rest keeps zeros and defaults) and
// EXITINFO.BBS is written back byte for byte but for the fields the door changes. Files are
// looked for in StartDir first, then in RaSystemDir; DOS paths go through platform::MapPath,
// which also matches names without regard to case.
#include "door/session/ra_files.h"

#include "door/console/output_channel.h"
#include "door/session/library_state.h"
#include "door/session/node_files.h"
#include "platform/exit.h"
#include "util/text_helpers.h"

namespace door::session {

RaFilesState ra;

namespace {

constexpr int kDiskWriteError = 101;

// One download-limit offset of LIMITS.RA per speed; anything else uses offset 48.
struct SpeedOffset {
  uint16_t baud;
  uint8_t offset;
};
constexpr SpeedOffset kSpeedOffsets[] = {
    {0, 26},     {300, 4},    {1200, 6},   {2400, 8},   {4800, 10},  {7200, 12},  {9600, 14},
    {12000, 16}, {14400, 18}, {16800, 20}, {19200, 22}, {21600, 38}, {24000, 40}, {26400, 42},
    {28800, 44}, {31200, 63}, {33600, 65}, {38400, 24}, {57600, 46},
};
constexpr size_t kOtherSpeedOffset = 48;

// Opens one candidate path after mapping it onto the Linux file system.
int OpenMapped(const std::string& dosPath, platform::Access access, platform::Share share) {
  return platform::OpenFile(platform::MapPath(dosPath), access, share, platform::Create::No);
}

// Reads a whole record from a look-up name into rec; false when neither place opens.
template <size_t N>
bool ReadRecordFile(std::string_view name, ByteRecord<N>& rec) {
  int fd = OpenRaFile(name, platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) return false;
  ReadUpTo(fd, rec.bytes.data(), N);
  platform::CloseFile(fd);
  return true;
}

// A path from the root, or with a drive letter.
bool IsAbsoluteDos(std::string_view p) {
  if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
  return p.size() >= 2 && p[1] == ':';
}

}  // namespace

// Zero records: the state before DoorStart.
void ResetRaFiles() { ra = RaFilesState{}; }

// Tries the name in StartDir, then in RaSystemDir (when one is known).
int OpenRaFile(std::string_view name, platform::Access access, platform::Share share) {
  int fd = OpenMapped(Lib.StartDir + std::string(name), access, share);
  if (fd < 0 && !Lib.RaSystemDir.empty())
    fd = OpenMapped(Lib.RaSystemDir + std::string(name), access, share);
  return fd;
}

// Reads in a loop, since a read may return less than asked.
long ReadUpTo(int fd, void* buf, size_t max) {
  size_t got = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (got < max) {
    long n = platform::ReadBytes(fd, p + got, max - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  return long(got);
}

// Splits a text file into lines; CR LF, a lone CR and a lone LF each end one line.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view path, size_t maxLines,
                                                      size_t maxLen) {
  int fd = platform::OpenFile(platform::MapPath(path), platform::Access::Read,
                              platform::Share::DenyNone, platform::Create::No);
  if (fd < 0) return std::nullopt;
  std::vector<std::string> lines;
  std::string cur;
  bool afterCr = false, pendingLine = false, failed = false;
  uint8_t buf[512];
  while (lines.size() < maxLines) {
    long n = platform::ReadBytes(fd, buf, sizeof buf);
    if (n < 0) { failed = true; break; }
    if (n == 0) break;
    for (long i = 0; i < n && lines.size() < maxLines; ++i) {
      char c = char(buf[i]);
      if (c == '\n' && afterCr) { afterCr = false; continue; }
      afterCr = (c == '\r');
      if (c == '\r' || c == '\n') {
        lines.push_back(cur);
        cur.clear();
        pendingLine = false;
        continue;
      }
      if (cur.size() < maxLen) cur.push_back(c);
      pendingLine = true;
    }
  }
  platform::CloseFile(fd);
  if (failed) return std::nullopt;
  if (pendingLine && lines.size() < maxLines) lines.push_back(cur);
  return lines;
}

// Relative directories count from the start directory, as DOS's FExpand did from the current one.
std::string FullDosPath(std::string_view dir) {
  if (dir.empty()) return Lib.StartDir;
  if (IsAbsoluteDos(dir)) return std::string(dir);
  return Lib.StartDir + std::string(dir);
}

// Reads CONFIG.RA and MODEM.RA; sets RaSystemDir, ExitInfoPath for single-line systems and
// drops the BBS kind when the configuration is too old.
void ReadRaConfig() {
  Lib.RaSystemDir = util::AddBackslash(platform::GetEnv("RA"));
  int fd = OpenMapped(Lib.StartDir + "Config.Ra", platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0 && !Lib.RaSystemDir.empty())
    fd = OpenMapped(Lib.RaSystemDir + "Config.RA", platform::Access::Read, platform::Share::DenyWrite);
  // A name that opens but can't be read (a directory, say) counts as not opened.
  RaConfigRecord read = ra.RaConfig;
  if (fd >= 0 && ReadUpTo(fd, read.bytes.data(), RaConfigRecord::kSize) < 0) {
    platform::CloseFile(fd);
    fd = -1;
  }
  if (fd < 0) {
    console::WriteLn(" \xFE Error opening CONFIG.RA!");
  } else {
    platform::CloseFile(fd);
    ra.RaConfig = read;
    Lib.ConfigLoaded = true;
  }
  Lib.RaSystemDir = util::AddBackslash(ra.RaConfig.SystemDir());
  // An empty system directory would put EXITINFO.BBS nowhere; FullDosPath keeps it in StartDir.
  if (!ra.RaConfig.MultiLine()) Lib.ExitInfoPath = FullDosPath(Lib.RaSystemDir) + "EXITINFO.BBS";
  if (ra.RaConfig.Version() < 0x0200) {
    Lib.BbsKind = BbsKindType::None;
    return;
  }
  fd = OpenMapped(Lib.StartDir + "Modem.Ra", platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0 && !Lib.RaSystemDir.empty())
    fd = OpenMapped(Lib.RaSystemDir + "Modem.RA", platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) {
    console::WriteLn("\xFE Error opening MODEM.RA");
    return;
  }
  ReadUpTo(fd, ra.ModemConfig.bytes.data(), ModemConfigRecord::kSize);
  platform::CloseFile(fd);
}

// Reads the caller's session record; a file that won't open ends the door.
void ReadExitInfo() {
  if (Lib.BbsKind != BbsKindType::RemoteAccess && !Lib.ExitInfoWritten) return;
  int fd = OpenMapped(Lib.ExitInfoPath, platform::Access::Read, platform::Share::DenyWrite);
  ExitInfoRecord read = ra.ExitInfo;
  const bool ok = fd >= 0 && ReadUpTo(fd, read.bytes.data(), ExitInfoRecord::kSize) >= 0;
  if (fd >= 0) platform::CloseFile(fd);
  if (!ok) {
    console::WriteLn("\xFE Error opening EXITINFO.BBS! (READ)");
    platform::Halt(0);
  }
  ra.ExitInfo = read;
  if (ra.ExitInfo.TimeLeft() == 0) ra.ExitInfo.SetTimeLeft(1);
  Lib.AnsiMode = (ra.ExitInfo.UserAttributes1() & 0x08) != 0;
  Lib.AvatarMode = (ra.ExitInfo.UserAttributes2() & 0x02) != 0;
  Lib.ExitInfoLoaded = true;
}

// Writes the first 2363 bytes of the existing file in place, exclusively; never creates it.
bool WriteExitInfoOrReport() {
  if (!Lib.ExitInfoLoaded) return true;
  int fd = OpenMapped(Lib.ExitInfoPath, platform::Access::ReadWrite, platform::Share::Exclusive);
  if (fd < 0) {
    console::WriteLn("Error while opening: " + Lib.ExitInfoPath + " (Write)");
    console::WriteLn("Please check this out and run again.");
    console::Write("\a\a\a");
    return false;
  }
  ra.ExitInfo.SetTimeOfCreation(util::TimeString(false));
  bool ok = platform::SeekTo(fd, 0) &&
            platform::WriteBytes(fd, ra.ExitInfo.bytes.data(), ExitInfoRecord::kSize);
  ok = platform::CloseFile(fd) && ok;
  Lib.ExitInfoWritten = true;
  if (!ok && !platform::exitState.ending) platform::RunError(kDiskWriteError);
  return true;
}

// Writes the record back; outside the exit chain a file that won't open ends the door.
void WriteExitInfo() {
  if (!WriteExitInfoOrReport() && !platform::exitState.ending) platform::Halt(0);
}

// Takes the COM port from the fourth line of DORINFO1.DEF, then finds the caller's node.
void ReadDorInfo() {
  std::string dir = ra.RaConfig.MultiLine() ? Lib.StartDir : SystemDirOrStart();
  if (auto lines = ReadTextLines(dir + "DorInfo1.Def", 4, 80)) {
    // "COM2" gives 2; a fourth line too short or without a digit there leaves the port at 0.
    if (lines->size() >= 4) {
      const std::string& l = (*lines)[3];
      if (l.size() >= 4 && l[3] >= '0' && l[3] <= '9') Lib.ComPort = uint8_t(l[3] - '0');
    }
  }
  if (Lib.BbsKind == BbsKindType::RemoteAccess) FindUserOn();
}

// Reads record number (1-based) of LANGUAGE.RA; true when it exists and its .RAL file opens.
bool SelectLanguage(uint8_t number) {
  if (number == 0) return false;
  int fd = OpenRaFile("Language.Ra", platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) return false;
  long size = platform::FileSize(fd);
  long count = size < 0 ? 0 : size / long(LanguageRecordType::kSize);
  LanguageRecordType rec;
  bool ok = number <= count &&
            platform::SeekTo(fd, long(number - 1) * long(LanguageRecordType::kSize)) &&
            ReadUpTo(fd, rec.bytes.data(), LanguageRecordType::kSize) ==
                long(LanguageRecordType::kSize);
  platform::CloseFile(fd);
  if (!ok) return false;
  ra.LanguageRecord = rec;
  // The name is used as stored: a bare name is looked for in the current directory.
  int ral = OpenMapped(rec.RalFile(), platform::Access::Read, platform::Share::DenyWrite);
  if (ral < 0) return false;
  platform::CloseFile(ral);
  return true;
}

// The LIMITS.RA offset of the download limit for an exact speed, 48 for any other.
size_t LimitsOffsetForSpeed(uint16_t baud) {
  for (const auto& s : kSpeedOffsets)
    if (s.baud == baud) return s.offset;
  return kOtherSpeedOffset;
}

// Gives the caller a new security level with the time and download limits of LIMITS.RA.
void ApplyLimits(uint16_t newLevel) {
  int fd = OpenRaFile("LIMITS.RA", platform::Access::Read, platform::Share::DenyWrite);
  if (fd >= 0) {
    LimitsRecord best, rec;
    // Whole records only: a tail shorter than a record is not a record and is ignored.
    while (ReadUpTo(fd, rec.bytes.data(), LimitsRecord::kSize) == long(LimitsRecord::kSize)) {
      if (rec.Level() > best.Level() && rec.Level() <= newLevel) best = rec;
    }
    platform::CloseFile(fd);
    // Unsigned limit against signed minutes used: a negative ElapsedToday is always smaller.
    int32_t daily = best.DailyLimit();
    int32_t elapsed = ra.ExitInfo.ElapsedToday();
    ra.ExitInfo.SetTimeLeft(daily > elapsed ? uint16_t(daily - elapsed) : 1);
    ra.ExitInfo.SetDownloadLimit(best.U16(LimitsOffsetForSpeed(ra.ExitInfo.BaudRate())));
  }
  ra.ExitInfo.SetSecurity(newLevel);
}

}  // namespace door::session
