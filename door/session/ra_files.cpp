// The RemoteAccess drop and configuration files. Each file is read whole into its fixed-size
// record (a shorter file fills only its own length, the rest keeps zeros and defaults) and
// EXITINFO.BBS is written back byte for byte but for the fields the door changes. Files are
// looked for in StartDir first, then in RaSystemDir; DOS paths go through platform::MapPath,
// which also matches names without regard to case.
#include "door/session/ra_files.h"

#include <cerrno>

#include <bixo/door/console/output_channel.h>
#include <bixo/door/core/clock_text.h>
#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include "door/session/node_files.h"
#include "door/session/sysop_notice.h"
#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include <bixo/platform/run_errors.h>
#include <bixo/util/text_helpers.h>
#include "door/core/ra_records_internal.h"

namespace bixo::door::session {

using core::BbsKindType;
using core::ByteRecord;
using core::ExitInfoRecord;
using core::FullDosPath;
using core::Lib;
using core::LimitsRecord;
using core::ModemConfigRecord;
using core::OpenMapped;
using core::OpenRaFile;
using core::RaConfigRecord;
using core::ReadTextLines;
using core::ReadUpTo;
using core::SystemDirOrStart;
using core::ra;

namespace {


// Reads a whole record from a look-up name into rec; false when neither place opens.
template <size_t N>
bool ReadRecordFile(std::string_view name, ByteRecord<N>& rec) {
  int fd = OpenRaFile(name, platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) return false;
  ReadUpTo(fd, rec.bytes.data(), N);
  platform::CloseFile(fd);
  return true;
}

}  // namespace

// Reads CONFIG.RA and MODEM.RA; sets RaSystemDir, ExitInfoPath for single-line systems and
// drops the BBS kind when the configuration is too old.
void ReadRaConfig() {
  Lib.RaSystemDir = core::LinuxDir(platform::GetEnv("RA"));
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
    SysopNotice(" \xFE Error opening CONFIG.RA!");
  } else {
    platform::CloseFile(fd);
    ra.RaConfig = read;
    Lib.ConfigLoaded = true;
  }
  Lib.RaSystemDir = core::LinuxDir(ra.RaConfig.SystemDir());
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
    SysopNotice("\xFE Error opening MODEM.RA");
    return;
  }
  ReadUpTo(fd, ra.ModemConfig.bytes.data(), ModemConfigRecord::kSize);
  platform::CloseFile(fd);
}

// Reads the caller's session record; a file that won't open ends the door.
void ReadExitInfo() {
  if (Lib.BbsKind != BbsKindType::RemoteAccess && !Lib.ExitInfoWritten) return;
  int fd = OpenMapped(Lib.ExitInfoPath, platform::Access::Read, platform::Share::DenyWrite);
  int err = errno;
  ExitInfoRecord read = ra.ExitInfo;
  const bool ok = fd >= 0 && ReadUpTo(fd, read.bytes.data(), ExitInfoRecord::kSize) >= 0;
  if (fd >= 0 && !ok) err = errno;
  if (fd >= 0) platform::CloseFile(fd);
  if (!ok) {
    StartFailureNotice("\xFE Error opening EXITINFO.BBS! (READ)",
                platform::MapPath(Lib.ExitInfoPath) + ": " +
                    platform::FailureReason(Lib.ExitInfoPath, err));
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
    const int err = errno;
    console::WriteLn("Error while opening: " + Lib.ExitInfoPath + " (Write)");
    NoticeWithoutScreen("Error while opening: " + Lib.ExitInfoPath + " (Write): " +
                            platform::FailureReason(Lib.ExitInfoPath, err),
                        false);
    console::WriteLn("Please check this out and run again.");
    console::Write("\a\a\a");
    return false;
  }
  ra.ExitInfo.SetTimeOfCreation(core::TimeString(false));
  bool ok = platform::SeekTo(fd, 0) &&
            platform::WriteBytes(fd, ra.ExitInfo.bytes.data(), ExitInfoRecord::kSize);
  ok = platform::CloseFile(fd) && ok;
  Lib.ExitInfoWritten = true;
  if (!ok && !platform::exitState.ending) platform::RunError(platform::kDiskWriteError);
  return true;
}

// Writes the record back; outside the exit chain a file that won't open ends the door.
void WriteExitInfo() {
  if (!WriteExitInfoOrReport() && !platform::exitState.ending) platform::Halt(0);
}

// Takes the COM port from the fourth line of DORINFO1.DEF, then finds the caller's node.
void ReadDorInfo() {
  std::string dir = ra.RaConfig.MultiLine() ? Lib.StartDir : SystemDirOrStart();
  const std::string path = dir + "DorInfo1.Def";
  auto lines = ReadTextLines(path, 4, 80);
  const int err = errno;
  // One that is there but cannot be read leaves the port unknown, and the driver's message
  // that follows would not say why: the file and the reason come first, and go to the log.
  if (!lines && platform::EntryExists(path)) {
    const std::string why = "Cannot read DORINFO1.DEF " + platform::MapPath(path) + ": " +
                            platform::FailureReason(path, err);
    console::WriteLn(why);
    WriteLog(why);
    NoticeWithoutScreen(why, true);
  }
  if (lines) {
    // "COM2" gives 2; a fourth line too short or without a digit there leaves the port at 0.
    if (lines->size() >= 4) {
      const std::string& l = (*lines)[3];
      if (l.size() >= 4 && l[3] >= '0' && l[3] <= '9') Lib.ComPort = uint8_t(l[3] - '0');
    }
  }
  if (Lib.BbsKind == BbsKindType::RemoteAccess) FindUserOn();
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
    ra.ExitInfo.SetDownloadLimit(best.DownloadLimitFor(ra.ExitInfo.BaudRate()));
  }
  ra.ExitInfo.SetSecurity(newLevel);
}

}  // namespace bixo::door::session
