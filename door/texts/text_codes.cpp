// The text-code expander: dispatch of one byte, the ^F and ^K tables with their field widths,
// the control actions, the four collectors and the backtick codes.
#include <bixo/door/texts/text_codes.h>
#include "door/texts/text_codes_internal.h"

#include <algorithm>

#include "door/console/foreign_text.h"
#include <bixo/door/console/door_delay.h>
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/core/clock_text.h>
#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include <bixo/door/core/ra_records.h>
#include "door/link/fossil.h"
#include <bixo/door/texts/file_display.h>
#include "door/texts/prompts.h"
#include "door/texts/shown_text.h"
#include "door/texts/texts_hooks.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include "platform/screen.h"
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"
#include "door/texts/file_display_internal.h"
#include "door/console/output_channel_internal.h"

namespace bixo::door::texts {

TextCodeState textCodes;
BIXO_STATE(textCodes);

// Settings at their defaults, nothing being collected, no hooks.
void ResetTextCodes() { textCodes = TextCodeState{}; }

namespace {

using core::ExitInfo;

constexpr char kMarker = 'x';
constexpr size_t kCollectorMax = 81;     // marker and 80 characters
constexpr size_t kGroupRecordSize = 153;
constexpr size_t kUserRecordSize = 1016;

std::string Chr(uint8_t c) { return std::string(1, char(c)); }

// "ON " or "OFF" from the prompt table.
std::string OnOff(bool on) { return PromptText(on ? 117 : 118); }

// The name of group record number group - 1 of FGROUPS.RA or MGROUPS.RA; empty when the file or
// the record cannot be read.
std::string GroupName(char kind, uint16_t group) {
  if (group == 0) return {};
  std::string file = std::string(1, kind) + "GROUPS.RA";
  int fd = core::OpenRaFile(file, platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) return {};
  uint8_t rec[kGroupRecordSize];
  bool ok = platform::SeekTo(fd, long(group - 1) * long(kGroupRecordSize)) &&
            core::ReadUpTo(fd, rec, sizeof rec) == long(sizeof rec);
  platform::CloseFile(fd);
  if (!ok) return {};
  size_t n = std::min<size_t>(rec[2], kGroupRecordSize - 3);
  return std::string(reinterpret_cast<const char*>(rec + 3), n);
}

// A file of the message base directory, opened read-only with other writers kept out.
int OpenMessageBaseFile(const char* name) {
  std::string dir = util::AddBackslash(core::RaConfig().MsgBaseDir());
  return platform::OpenFile(dir + name, platform::Access::Read, platform::Share::DenyWrite);
}

// Number index (0..2) of MSGINFO.BBS's three 16-bit numbers; "0" when it cannot be read.
std::string MsgInfoNumber(int index) {
  int fd = OpenMessageBaseFile("MSGINFO.BBS");
  if (fd < 0) return "0";
  uint8_t rec[6] = {};
  long got = core::ReadUpTo(fd, rec, sizeof rec);
  platform::CloseFile(fd);
  if (got != long(sizeof rec)) return "0";
  return util::NumStr(rec[2 * index] | rec[2 * index + 1] << 8);
}

// The number of records in USERS.BBS; "0" when it cannot be opened.
std::string UserCount() {
  int fd = OpenMessageBaseFile("USERS.BBS");
  if (fd < 0) return "0";
  long size = platform::FileSize(fd);
  platform::CloseFile(fd);
  return util::NumStr(int32_t(size < 0 ? 0 : size / long(kUserRecordSize)));
}

struct Expansion {
  std::string text;
  bool rightAligned = false;
};

Expansion Right(int32_t n) { return {util::NumStr(n), true}; }

// down div (up + 1), in 64 bits so that no count from the record can divide by zero or overflow.
int32_t Ratio(int32_t down, int32_t up) {
  int64_t d = int64_t(up) + 1;
  return d == 0 ? 0 : int32_t(int64_t(down) / d);
}

// What ^F and a code character give: a field of the caller's record.
Expansion CallerField(char code) {
  const core::ExitInfoRecord& ei = ExitInfo();
  const uint8_t a1 = ei.UserAttributes1(), a2 = ei.UserAttributes2();
  switch (util::UpCaseChar(code)) {
    case 'A': return {ei.UserName()};
    case 'B': return {ei.UserLocation()};
    case 'C': return {"Unknown"};
    case 'D': return {ei.DataPhone()};
    case 'E': return {ei.VoicePhone()};
    case 'F': return {DateText(ei.LastCallDate(), 0)};
    case 'G': return {ei.LastCallTime()};
    case 'H': case 'I': case 'J': case 'K':
      return {FlagText(ei.UserFlags(util::UpCaseChar(code) - 'H'))};
    case 'L': return Right(ei.NetmailCredit());
    case 'M': return Right(ei.MsgsPosted());
    case 'N': return Right(ei.HighMsgRead());
    case 'O': return Right(ei.Security());
    case 'P': return Right(ei.TimesCalled());
    case 'Q': return Right(ei.Uploads());
    case 'R': return Right(ei.UploadsK());
    case 'S': return Right(ei.Downloads());
    case 'T': return Right(ei.DownloadsK());
    case 'U': return Right(ei.ElapsedToday());
    case 'V': return Right(ei.ScreenLength());
    case 'W': {
      std::string name = ei.UserName();
      return {name.substr(0, name.find(' '))};
    }
    case 'X': return {OnOff(a1 & 0x08)};
    case 'Y': return {OnOff(a1 & 0x04)};
    case 'Z': return {OnOff(a1 & 0x02)};
    case '0': return {OnOff(a1 & 0x40)};
    case '1': return {OnOff(a1 & 0x80)};
    case '2': return {OnOff(a2 & 0x01)};
    case '3': return {ei.UserHandle()};
    case '4': return {DateText(ei.FirstCallDate(), 0)};
    case '5': return {DateText(ei.BirthDate(), 0)};
    case '6': return {DateText(ei.SubscriptionDate(), 0)};
    case '8': return {OnOff(a2 & 0x02)};
    case ';': return {OnOff(a2 & 0x04)};
    case '(': return {OnOff(a2 & 0x80)};
    case '<': return {PromptText(uint16_t(476 + ei.DateFormat()))};
    case '=': return {OnOff(!ei.ForwardTo().empty())};
    case '>': return {ei.ForwardTo().empty() ? PromptText(489) : ei.ForwardTo()};
    case '?': return Right(Ratio(ei.Downloads(), ei.Uploads()));
    case '@': return Right(Ratio(ei.DownloadsK(), ei.UploadsK()));
    case '[': return Right(ei.DownloadLimit());
    case '\\': return {core::LanguageRecord().Name()};
    case ']': return {ei.UserComment()};
    case '$': return {ei.UserAddress1()};
    case '%': return {ei.UserAddress2()};
    case '&': return {ei.UserAddress3()};
    case '\'': return {PromptText(uint16_t(651 + ei.Sex()))};
    case '!': return {Chr(ei.DefaultProtocol())};
    case '*': return Right(ei.FileGroup());
    case '+': return Right(ei.MsgGroup());
    case '#': return {GroupName('F', ei.FileGroup())};
    case ')': return {GroupName('M', ei.MsgGroup())};
    default: return {};
  }
}

// What ^K and a code character give: a field of the system, the date or the time. The codes
// that act give nothing here; ExpandTextCode carries their actions out.
Expansion SystemField(char code) {
  const core::ExitInfoRecord& ei = ExitInfo();
  const platform::DateTime now = platform::Now();
  switch (util::UpCaseChar(code)) {
    case '1': return Right(ei.MsgArea());
    case '2': return Right(ei.FileArea());
    case 'A': return Right(ei.TotalCalls());
    case 'B': return {ei.LastCallerName()};
    case 'C': return {MsgInfoNumber(2), true};
    case 'D': return {MsgInfoNumber(0), true};
    case 'E': return {MsgInfoNumber(1), true};
    case 'F': return Right(ei.PageCount());
    case 'G': return {PromptText(uint16_t(251 + now.dayOfWeek))};
    case 'S': return {PromptText(uint16_t(251 + now.dayOfWeek)).substr(0, 3)};
    case 'H': return {UserCount(), true};
    case 'I': return {core::TimeString()};
    case 'J': return {DateText(core::DateString(), 0)};
    case 'M': return Right(ei.ElapsedToday());
    case 'N': case 'P': return {"00"};
    case 'O': return Right(ei.TimeLeft());
    case 'R': return Right(ei.BaudRate());
    case 'V': return {ei.EventStartTime()};
    case 'W': return {util::PadLeft(util::NumStr(core::Lib.NodeNumber), 2, '0'), true};
    default: return {};
  }
}

// The expansion cut to width characters and padded to width on its side (width 0: as it is).
std::string Fit(const Expansion& e, uint16_t width) {
  if (width == 0) return util::Cap(e.text);
  std::string s = e.text.substr(0, width);
  return e.rightAligned ? util::PadLeftSpaces(s, width) : util::PadRightSpaces(s, width);
}

bool IsForeign() { return console::output.ForeignText; }

// The collection in use: a foreign text gets one of its own, fresh for each such text.
CodeCollection& Collection() {
  const bool foreign = IsForeign();
  if (foreign && !textCodes.lastForeign) textCodes.foreign = CodeCollection{};
  textCodes.lastForeign = foreign;
  return foreign ? textCodes.foreign : textCodes.own;
}

bool Relative(std::string_view p) { return !p.empty() && (p[0] == '+' || p[0] == '-'); }

// A coordinate from a parameter: relative ones count from cur; never below 1, never past 255.
uint8_t Coordinate(std::string_view p, int cur) {
  int64_t v = util::StrToInt(p);
  if (Relative(p)) v += cur;
  return uint8_t(std::clamp<int64_t>(v, 1, 255));
}

// Carries out the backtick code with letter l and parameters p.
void BacktickAction(char l, const std::string& p) {
  const bool graphics = core::Lib.AnsiMode || core::Lib.AvatarMode;
  const int32_t n = util::StrToInt(p);
  switch (util::UpCaseChar(l)) {
    case 'A':
      if (graphics) platform::screen.TextAttr = uint8_t(n);
      console::SyncRemoteColor();
      break;
    case 'P':
      if (graphics) platform::screen.TextAttr = textCodes.CodePalette[uint8_t(n)];
      console::SyncRemoteColor();
      break;
    case 'B': console::DoorTextBackground(uint8_t(n)); break;
    case 'F': console::DoorTextColor(uint8_t(n)); break;
    case 'H': console::DoorHighVideo(); break;
    case 'L': console::DoorLowVideo(); break;
    case 'E': console::DoorClrEol(); break;
    case 'S': console::DoorClrScr(); break;
    case 'X':
      console::DoorGotoXY(Relative(p) ? Coordinate(p, platform::WhereX()) : uint8_t(n),
                          uint8_t(platform::WhereY()));
      break;
    case 'Y':
      console::DoorGotoXY(uint8_t(platform::WhereX()),
                          Relative(p) ? Coordinate(p, platform::WhereY()) : uint8_t(n));
      break;
    case 'G': {
      size_t comma = p.find(',');
      if (comma == std::string::npos) break;   // no coordinates: nothing to do
      console::DoorGotoXY(Coordinate(p.substr(0, comma), platform::WhereX()),
                          Coordinate(p.substr(comma + 1), platform::WhereY()));
      break;
    }
    case 'D': {
      size_t comma = p.find(',');
      if (comma == std::string::npos) break;   // no count: nothing to do
      console::DoorRepeatChar(char(uint8_t(util::StrToInt(p.substr(0, comma)))),
                              uint8_t(util::StrToInt(p.substr(comma + 1))));
      break;
    }
    case 'U':
      if (textCodes.BacktickHook && !IsForeign()) textCodes.BacktickHook(p);
      break;
    default:   // C: the channel has centred the line already
      break;
  }
}

// One character of a backtick code being collected (or its opening backtick).
std::string Backtick(CodeCollection& k, uint8_t c) {
  std::string shown, code;
  // The collection is empty again before the action: it may write through the channel.
  if (CollectBacktick(k.backtick, char(c), shown, code) && !code.empty())
    BacktickAction(code[0], code.substr(1));
  return shown;
}

// A collector is active while its marker is there.
bool Active(const std::string& collector) { return !collector.empty(); }

// Appends c to a file-name or command collector, or takes its text at the bar.
bool CollectUntilBar(std::string& collector, uint8_t c, std::string& taken) {
  if (c == '|') {
    taken = collector.substr(1);
    collector.clear();
    return true;
  }
  if (collector.size() < kCollectorMax) collector.push_back(char(c));
  return false;
}

// Shows the file a ^K! code names: with the code's stop keys and paging, or, inside a running
// display, nested with that display's paging.
void ShowCodeFile(const std::string& name) {
  if (fileDisplay.FileDisplayActive)
    DoorShowFile(name, "", fileDisplay.FileDisplayPaging);
  else
    DoorShowFile(name, textCodes.CodeFileStopKeys, textCodes.CodeFilePaging);
}

// Runs a command line of the ^X code through the shell, the local screen saved around it.
void RunCommandLine(const std::string& command) {
  if (!HasCommandLineHook()) return;   // no shell in this program: nothing runs
  console::SavedScreenArea saved = console::SaveScreenArea(1, 1, 80, 25);
  platform::ClrScr();
  HookRunCommandLine(command);
  console::RestoreScreenArea(saved);
}

// The action of a ^K code character (after its field has been fitted).
void SystemAction(CodeCollection& k, char code) {
  switch (util::UpCaseChar(code)) {
    case 'X':
      if (!core::Lib.LocalMode && !IsForeign()) link::SetDTR(false);
      break;
    case '[': k.colour = std::string(1, kMarker); break;
    case '\\': console::DoorClrEol(); break;
    case ']': k.prompt = std::string(1, kMarker); break;
    case '!':
      if (!IsForeign()) k.fileName = std::string(1, kMarker);
      break;
    default: break;
  }
}

// A control character of the text: its action, and what it leaves in the text.
std::string ControlCharacter(CodeCollection& k, uint8_t c) {
  const bool foreign = IsForeign();
  switch (c) {
    case 0x01:
      if (!foreign) console::DoorReadKeyFrom("\r");
      return {};
    case 0x06: k.fPending = true; k.fieldWidth = 0; return {};
    case 0x07:
      // The bell is the caller's; in a local session the caller sits at the local screen. In
      // another caller's text a BEL may end a string (OSC, DCS, ...): that one is the filter's,
      // which drops it with the string, so what follows the string is shown.
      if (core::Lib.LocalMode || console::InForeignString()) return Chr(c);
      link::RemoteSendChar(7);
      return {};
    case 0x0B: k.kPending = true; k.fieldWidth = 0; return {};
    case 0x0C: console::DoorClrScr(); return {};
    case 0x17:
      if (!foreign) console::DoorDelay(1000);
      return {};
    case 0x18:
      if (core::RaConfig().CommandCodeAllowed() && !foreign)
        k.command = std::string(1, kMarker);
      return {};
    case 0x1A: return {};
    default: return Chr(c);
  }
}

}  // namespace

// What a ^F or ^K code yields, fitted to width; no action is taken. A field holds what callers
// typed (names, locations, comments), so it passes the foreign-text filter, before the width
// cuts it and again after, when a cut may have left a sequence unfinished.
std::string TextCodeExpansion(uint8_t ctl, uint8_t code, uint16_t width) {
  width = std::min(width, kMaxFieldWidth);
  Expansion e = ctl == 0x06 ? CallerField(char(code)) : SystemField(char(code));
  e.text = console::SafeForeignText(e.text);
  return console::SafeForeignText(Fit(e, width));
}

// One character through the text codes.
std::string ExpandTextCode(uint8_t c) {
  CodeCollection& k = Collection();
  if (console::output.BacktickCodes && (c == '`' || !k.backtick.empty())) return Backtick(k, c);
  if (!textCodes.RaTextCodes) return Chr(c);

  std::string taken;
  if (Active(k.fileName)) {
    if (CollectUntilBar(k.fileName, c, taken)) ShowCodeFile(taken);
    return {};
  }
  if (Active(k.command)) {
    if (CollectUntilBar(k.command, c, taken)) RunCommandLine(taken);
    return {};
  }
  if (Active(k.colour)) {
    k.colour.push_back(util::UpCaseChar(char(c)));
    if (k.colour.size() == 3) {
      platform::screen.TextAttr = util::HexToByte(k.colour.substr(1));
      k.colour.clear();
      console::SyncRemoteColor();
    }
    return {};
  }
  if (Active(k.prompt)) {
    k.prompt.push_back(util::UpCaseChar(char(c)));
    if (k.prompt.size() < 4) return {};
    const int32_t number = util::StrToInt(k.prompt.substr(1));
    k.prompt.clear();
    // Through the channel, so that the prompt's own colour codes take effect instead of
    // being shown.
    console::Write(GetPrompt(uint16_t(number)));
    return {};
  }
  if (k.kPending || k.fPending) {
    // A dot widens the field and shows nothing: the width is a layout, not text.
    if (c == '.') {
      if (k.fieldWidth < kMaxFieldWidth) ++k.fieldWidth;
      return {};
    }
    const uint8_t ctl = k.kPending ? 0x0B : 0x06;
    const uint16_t width = k.fieldWidth;
    k.kPending = k.fPending = false;
    k.fieldWidth = 0;
    std::string out = TextCodeExpansion(ctl, c, width);
    if (ctl == 0x0B) SystemAction(k, char(c));
    return out;
  }
  return ControlCharacter(k, c);
}

// The door's settings of the text codes.
void SetRaTextCodes(bool on) { textCodes.RaTextCodes = on; }
BacktickHookType SetBacktickHook(BacktickHookType hook) {
  BacktickHookType before = textCodes.BacktickHook;
  textCodes.BacktickHook = hook;
  return before;
}
void SetCodeFileStopKeys(std::string keys) { textCodes.CodeFileStopKeys = std::move(keys); }

}  // namespace bixo::door::texts
