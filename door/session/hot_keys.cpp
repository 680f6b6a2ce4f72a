// The sysop's hot keys. Data model: SysopKeyTable pairs extended key codes with handlers; the
// library's initialisation copies it into door::console::keys.HotKeyTable, whose dispatch (key
// input) runs a handler with further hot keys switched off and the stop keys set aside. The
// handlers keep no state of their own: they act on ExitInfo, the guard and the line. They sit in
// the session, where what they call is (the caller's minutes, the guard, PAGESTAT.RA, the
// limits, the log), and draw on the sysop's status line below.
//
// Alt-J (DOS shell) and Alt-F1..Alt-F10 (the sysop's function-key commands) run programs
// through the session's DoorShell: the session enters them itself (door/session/dos_shell.h).
#include "door/session/hot_keys.h"

#include <random>

#include "door/console/direct_write.h"
#include "door/console/door_delay_internal.h"
#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/end_kind.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include <bixo/door/session/door_log.h>
#include <bixo/door/sysop/status_line.h>
#include "door/session/node_files.h"
#include "door/session/ra_files.h"
#include "door/session/session_guard.h"
#include <bixo/door/texts/file_display.h>
#include "door/texts/prompts.h"
#include <bixo/platform/exit.h>
#include <bixo/platform/key_codes.h>
#include <bixo/platform/time_constants.h>
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"

namespace bixo::door::session {

namespace {

using core::ExitInfo;
using core::WritableExitInfo;
using core::Lib;

struct SysopKey {
  uint8_t code;
  console::HotKeyHandler handler;
};

constexpr SysopKey SysopKeyTable[] = {
    {platform::kScanAltQ, QuitToBbs},       {platform::kScanAltO, PagingOptions},
    {platform::kScanAltS, NewSecurityLevel}, {platform::kScanAltG, LineNoise},
    {platform::kScanAltH, HangUp},          {platform::kScanAltL, LockOut},
    {platform::kScanAltN, ToggleSysopNext}, {platform::kScanUp, OneMinuteMore},
    {platform::kScanDown, OneMinuteLess},
};

// Waits for a key of the local keyboard only: while the sysop answers a prompt on the status
// rows, the session guard and the caller's input stand still. Nothing reads the line meanwhile,
// so a byte from the caller would keep it readable and every wait would return at once: the
// line is left out of the waits until the key has come.
platform::BiosKey ReadLocalKey() {
  const int lineFd = link::LineFd();
  if (lineFd >= 0) platform::UnwatchFd(lineFd);
  while (!platform::BiosKeyAvailable()) door::console::ReleaseTimeSlice();
  if (lineFd >= 0) platform::WatchFd(lineFd);
  return platform::BiosReadKey();
}

// Writes a prompt on row 24 and blanks row 25, in the status attribute.
void StatusPrompt(std::string_view text) {
  console::WriteAtDirect(0, 23, util::PadRightSpaces(text, 80));
  console::WriteAtDirect(0, 24, std::string(80, ' '));
}

// Seeded once, from the system: where a draw falls never matters to a test.
std::mt19937 generator{std::random_device{}()};
BIXO_PROCESS_STATE(generator);

// A number below n, every one as likely.
uint32_t DrawUniform(uint32_t n) {
  return std::uniform_int_distribution<uint32_t>(0, n - 1)(generator);
}

// Characters that would start a text code, flow control, an AVATAR code or a backtick code.
bool IsNoiseExcluded(uint32_t r) {
  switch (r) {
    case 1: case 6: case 11: case 12: case 17: case 19: case 22: case 23: case 25: case 26:
    case 96:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Enters the sysop's keys into an emptied hot-key table and allows dispatch.
void InstallSysopKeys() {
  console::ClearHotKeys();
  for (const SysopKey& k : SysopKeyTable) console::PutHotKey(k.code, k.handler);
}

// Alt-Q: back to the BBS at once; the caller stays on line.
void QuitToBbs() {
  link::LimitDrain(link::kEndDrainMs);  // what the caller has not read yet is not waited for long
  core::NoteEndKind(core::EndKind::SysopQuit);
  platform::Halt(0);
}

// Alt-H: a local session ends; a remote one loses DTR, and the guard then finds the carrier gone.
void HangUp() {
  link::LimitDrain(link::kEndDrainMs);
  core::NoteEndKind(core::EndKind::SysopHangUp);
  if (Lib.LocalMode) platform::Halt(0);
  link::SetDTR(false);
}

// Alt-L: security 0, the lock-out message, the caller's time taken and the line dropped.
void LockOut() {
  // The caller is shown the door within seconds, however slowly the line is read.
  link::LimitDrain(link::kEndDrainMs);
  core::ExitInfoRecord& ei = WritableExitInfo();
  ei.SetSecurity(0);
  if (!Lib.LocalMode) link::PurgeOutput();
  console::SetStopKeys("");
  console::Write("`a255:`a7:");
  console::DoorClrScr();
  if (texts::DoorShowFile("LockOut", "", false) == texts::kShowNoFile)
    console::WriteLn(texts::GetPrompt(37));
  WriteLog("User disconnected after lockout message.");
  core::NoteEndKind(core::EndKind::SysopLockOut);
  link::DrainOutput();
  // In steps a signed minute count can hold, so a wrapped time above 32767 goes to 0 as well.
  while (WritableExitInfo().TimeLeft() > 0) {
    uint16_t left = WritableExitInfo().TimeLeft();
    AdjustTimeLeft(int16_t(-(left > 32767 ? 32767 : left)));
  }
  link::SetDTR(false);
  platform::Halt(0);
}

// Alt-N: toggles "sysop next" and shows it on page 1.
void ToggleSysopNext() {
  core::ExitInfoRecord& ei = WritableExitInfo();
  ei.SetSysopNext(!ei.SysopNext());
  if (!Lib.StatusLineLocked) sysop::DrawStatusLine(11);
}

// Up arrow: one minute more.
void OneMinuteMore() {
  AdjustTimeLeft(1);
  if (!Lib.StatusLineLocked) sysop::DrawStatusLine(1);
}

// Down arrow: a whole minute is counted at once, with its warning and possibly the end.
void OneMinuteLess() {
  guard.MinuteTicks = platform::kTicksPerMinute;
  if (!Lib.StatusLineLocked) sysop::DrawStatusLine(1);
  CheckSession();
}

// Alt-O: asks on the status rows for the paging status and writes it to PAGESTAT.RA.
void PagingOptions() {
  if (Lib.StatusLineLocked) return;
  platform::NoSound();
  uint8_t saved = platform::screen.TextAttr;
  platform::screen.TextAttr = sysop::StatusAttr();
  StatusPrompt("Paging options: Paging Hours/Off/oN. (H/O/N)");
  platform::screen.TextAttr = saved;
  uint8_t key;
  do {
    key = uint8_t(util::UpCaseChar(char(ReadLocalKey().ascii)));
  } while (key != 27 && key != 'H' && key != 'O' && key != 'N');
  if (key == 'H') WritePageStat(1);
  if (key == 'O') WritePageStat(2);
  if (key == 'N') WritePageStat(3);
  sysop::DrawStatusLine(uint8_t(WritableExitInfo().StatusLinePage() + 10));
}

// Alt-S: the sysop types a new security level on the status rows (at most 65535).
void NewSecurityLevel() {
  if (Lib.StatusLineLocked) return;
  uint8_t saved = platform::screen.TextAttr;
  platform::screen.TextAttr = sysop::StatusAttr();
  uint32_t value = WritableExitInfo().Security();
  bool first = true;
  console::WriteAtDirect(0, 24, std::string(80, ' '));
  uint8_t key;
  do {
    console::WriteAtDirect(0, 23, util::PadRightSpaces("Enter new security: " + util::NumStr(int32_t(value)) + "_", 80));
    do {
      key = ReadLocalKey().ascii;
    } while (key != 8 && key != 13 && key != 27 && (key < '0' || key > '9'));
    if (first && key != 8 && key != 13) value = 0;
    if (key == 8) {
      value /= 10;
    } else if (key >= '0' && key <= '9') {
      uint32_t next = value * 10 + uint32_t(key - '0');
      if (next <= 65535) value = next;
    }
    first = false;
  } while (key != 13 && key != 27);
  if (key == 13) ApplyLimits(uint16_t(value));
  sysop::DrawStatusLine(uint8_t(WritableExitInfo().StatusLinePage() + 10));
  platform::screen.TextAttr = saved;
}

// The 51 random characters of LineNoise, control characters made frequent by redrawing high
// values twice, and no character that would start a code or stop the line.
std::string LineNoiseText(uint32_t (*draw)(uint32_t n)) {
  std::string s;
  while (s.size() < 51) {
    uint32_t r = draw(255);
    if (r > 32) r = draw(255);
    if (r > 32) r = draw(255);
    if (IsNoiseExcluded(r)) continue;
    s += char(r);
  }
  return s;
}

// Alt-G: a burst of noise to the caller (and the local screen).
void LineNoise() { console::Write(LineNoiseText(DrawUniform)); }

}  // namespace bixo::door::session
