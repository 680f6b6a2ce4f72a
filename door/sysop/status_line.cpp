// The sysop's status line. Data model: the page on screen is ExitInfo's StatusLinePage (1..10,
// 10 = off), so the BBS gets it back with the session record; the colours come from CONFIG.RA.
// A page is two lines of at most 80 characters built from the session record, padded to 80 and
// written straight into the cells of rows 24 and 25 (0-based 23 and 24) with WriteAtDirect; the
// caller never sees it. While a page is on, the local text window ends at row 23.
#include <bixo/door/sysop/status_line.h>

#include "door/console/direct_write.h"
#include <bixo/door/core/clock_text.h>
#include "door/sysop/sysop_hooks.h"

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/texts/prompts.h"
#include <bixo/platform/clock.h>
#include "platform/module_state.h"
#include "platform/screen.h"
#include <bixo/util/text_helpers.h>
#include "door/sysop/status_line_internal.h"

namespace bixo::door::sysop {

namespace {

using core::ExitInfo;
using core::WritableExitInfo;

constexpr size_t kLineMax = 80;

// Help page texts.
constexpr const char kHelpLine1[] =
    "ALT: [C]hat [E]dit [J]Dos shell [H]angup [L]ockOut [N]extOn [Q]uit to BBS";
constexpr const char kHelpLine2[] =
    "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats";

// Page 6: about the door library. Page 7: the caller's EMSI data: a line for a session without
// EMSI, the label of the mailer's name and the label of its last word (usually the version).
constexpr const char kAboutLine1[] = "BIXO door library for RemoteAccess, on Linux";
constexpr const char kAboutLine2[] = "Status pages F1-F7, help F9, status line off F10";
constexpr const char kEmsiNone[] = "BIXO: caller did not use EMSI";  // 29
constexpr const char kEmsiSoftware[] = "EMSI software: ";              // 15
constexpr const char kEmsiVersion[] = "EMSI version: ";                // 14

// Keeps a line within the 80 columns of the screen.
void Limit(std::string& s) {
  if (s.size() > kLineMax) s.resize(kLineMax);
}

// Appends text, keeping the line within 80 characters.
void Add(std::string& s, std::string_view text) {
  s.append(text);
  Limit(s);
}

// Spaces appended until s is n characters long; a longer s stays as it is.
void Pad(std::string& s, size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  Limit(s);
}

// Keeps the first n characters.
void Cut(std::string& s, size_t n) {
  if (s.size() > n) s.resize(n);
}

// A number in decimal; a negative one shows as 0.
std::string Dec(int32_t n) { return util::NumStr(n); }

void BuildPageOne(std::string& l1, std::string& l2) {
  const core::ExitInfoRecord& ei = WritableExitInfo();
  l1 = ei.UserName() + " of " + ei.UserLocation() + " at " + Dec(ei.BaudRate());
  Limit(l1);
  if (ei.ErrorFreeConnect()) {
    std::string suffix = core::WritableModemConfig().ErrorFreeSuffix();
    if (suffix.empty() || suffix[0] != '/') Add(l1, "/");
    Add(l1, suffix);
  }
  Add(l1, " bps");
  if (ei.EmsiSession()) {
    Cut(l1, 50);
    Pad(l1, 51);
    Add(l1, "[EMSI]");
  }
  Cut(l1, 57);
  Pad(l1, 58);
  Add(l1, std::string("[PAGE ") + PageStateNames[HookSysopAvailable() ? 1 : 0] + "]");
  Pad(l1, 69);
  Add(l1, "[Line:" + util::PadLeftSpaces(Dec(core::Lib.NodeNumber), 2) + "]");

  l2 = "Security: " + util::PadRightSpaces(Dec(ei.Security()), 5) + " Time: " + Dec(ei.TimeLeft()) +
       " mins ";
  Limit(l2);
  if (ei.SysopNext()) {
    Pad(l2, 38);
    Add(l2, "[SN]");
  }
  if (ei.RipMode()) {
    Pad(l2, 43);
    Add(l2, "[RIP]");
  } else {
    if (core::Lib.AnsiMode) {
      Pad(l2, 43);
      Add(l2, "[ANSI]");
    }
    if (core::Lib.AvatarMode) {
      Pad(l2, 50);
      Add(l2, "[AVT]");
    }
  }
  Pad(l2, 69);
  Add(l2, "[F9]=Help");
}

void BuildPageTwo(std::string& l1, std::string& l2) {
  const core::ExitInfoRecord& ei = WritableExitInfo();
  l1 = "Voice#: " + ei.VoicePhone();
  Pad(l1, 22);
  Cut(l1, 29);
  l2 = "Data #: " + ei.DataPhone();
  Pad(l2, 22);
  Cut(l2, 29);
  Add(l1, "Last Call    : " + ei.LastCallTime() + " on " + texts::DateText(ei.LastCallDate(), 4));
  Add(l2, "Times Called : " + Dec(ei.TimesCalled()));
  Add(l1, "  First Call : " + texts::DateText(ei.FirstCallDate(), 4));
  Pad(l2, 47);
  Add(l2, "Age : " + Dec(CallerAge()));
  Pad(l2, 58);
  Add(l2, "Birthdate : " + texts::DateText(ei.BirthDate(), 4));
}

void BuildPageThree(std::string& l1, std::string& l2) {
  const core::ExitInfoRecord& ei = WritableExitInfo();
  l1 = "UpLoads: " + Dec(ei.UploadsK()) + "k, " + Dec(ei.Uploads()) + " files";
  Pad(l1, 32);
  Add(l1, "Downloads: " + Dec(ei.DownloadsK()) + "k, " + Dec(ei.Downloads()) + " files");
  l2 = "Flags: (A):" + texts::FlagText(ei.UserFlags(0)) + "  (B):" + texts::FlagText(ei.UserFlags(1)) +
       "  (C):" + texts::FlagText(ei.UserFlags(2)) + "  (D):" + texts::FlagText(ei.UserFlags(3));
  Limit(l2);
}

void BuildPageFour(std::string& l1, std::string& l2) {
  const core::ExitInfoRecord& ei = WritableExitInfo();
  l1 = "Last Caller: " + ei.LastCallerName() + "    Total System Calls : " + Dec(ei.TotalCalls());
  Limit(l1);
  Pad(l1, 67);
  Add(l1, "[Time:" + core::TimeString() + "]");
  if (ei.EventStatus() == 1) {
    l2 = "Next Event: " + ei.EventStartTime() + ", " + "errlvl: " + Dec(ei.EventErrorLevel());
  } else {
    l2 = "Next Event: none, errlvl: 0";
  }
  std::string comment = util::Trim(ei.UserComment());
  if (!comment.empty()) Add(l2, ", Com: " + comment);
}

void BuildPageFive(std::string& l1, std::string& l2) {
  const core::ExitInfoRecord& ei = WritableExitInfo();
  l1 = "Msgs posted    : " + Dec(ei.MsgsPosted());
  Pad(l1, 29);
  Add(l1, "Highread : " + Dec(ei.HighMsgRead()));
  std::string language = core::WritableLanguageRecord().Name();
  if (language.size() < 65) Pad(l1, 65 - language.size());
  Add(l1, language);
  Pad(l1, 67);
  Add(l1, "Group : " + Dec(ei.UserGroup()));
  l2 = "Netmail credit : " + Dec(ei.NetmailCredit());
  Pad(l2, 29);
  Add(l2, "Handle   : " + ei.UserHandle());
}

// A fixed line centred on the 80 columns.
std::string Centred(std::string_view text) {
  std::string s(40 - text.size() / 2, ' ');
  Add(s, text);
  return s;
}

void BuildPageSeven(std::string& l1, std::string& l2) {
  const core::ExitInfoRecord& ei = WritableExitInfo();
  l1 = kEmsiNone;
  l2.clear();
  if (!ei.EmsiSession()) return;
  std::string software = ei.EmsiSoftware();
  l1 = kEmsiSoftware + software;
  Limit(l1);
  if (software.find(' ') != std::string::npos) {
    // The last word goes to the second line, so the first ends with the space.
    size_t lastSpace = l1.rfind(' ');
    l2 = l1.substr(lastSpace + 1);
    l1.resize(lastSpace + 1);
  }
  l2 = kEmsiVersion + l2;
  Limit(l2);
  std::string requests = ei.EmsiRequests();
  if (requests.size() < 79) Pad(l2, 79 - requests.size());
  Add(l2, requests);
}

}  // namespace

// The status attribute: CONFIG.RA's status foreground plus 16 times its background.
uint8_t StatusAttr() {
  const core::RaConfigRecord& c = core::WritableRaConfig();
  return uint8_t(c.StatusFg() + c.StatusBg() * 16);
}

// The highlight attribute, blinking.
uint8_t HighlightAttr() {
  const core::RaConfigRecord& c = core::WritableRaConfig();
  return uint8_t(uint8_t(c.HighlightFg() + c.HighlightBg() * 16) | 0x80);
}

// The door's own two lines for page 8, the page the status line leaves free.
struct DoorStatusText {
  std::string line1, line2;
};
DoorStatusText doorText;
BIXO_STATE(doorText);

// Builds the two lines of a page from the session record (page 10 and unknown pages: empty).
void BuildStatusPage(int page, std::string& line1, std::string& line2) {
  line1.clear();
  line2.clear();
  switch (page) {
    case 1: BuildPageOne(line1, line2); break;
    case 2: BuildPageTwo(line1, line2); break;
    case 3: BuildPageThree(line1, line2); break;
    case 4: BuildPageFour(line1, line2); break;
    case 5: BuildPageFive(line1, line2); break;
    case 6:
      line1 = Centred(kAboutLine1);
      line2 = Centred(kAboutLine2);
      break;
    case 7: BuildPageSeven(line1, line2); break;
    case 8:  // a blank bar, or the door's own text
      line1 = doorText.line1.empty() ? "   " : doorText.line1;
      line2 = doorText.line2.empty() ? "   " : doorText.line2;
      break;
    case 9:
      line1 = kHelpLine1;
      line2 = kHelpLine2;
      break;
    default: break;
  }
}

// Draws page p (1..10), or page p-10 even when it is on screen already (11..20); any other
// value, or the page on screen, leaves the status line alone.
void DrawStatusLine(uint8_t p) {
  core::ExitInfoRecord& ei = WritableExitInfo();
  uint8_t current = ei.StatusLinePage();
  if (p == current || p == 0 || p > 20) return;
  uint8_t page = p > 10 ? uint8_t(p - 10) : p;

  std::string line1, line2;
  BuildStatusPage(page, line1, line2);

  uint8_t saved = platform::screen.TextAttr;
  platform::screen.TextAttr = page == 10 ? 7 : StatusAttr();
  if (!(page == 10 && current == 10)) {
    console::WriteAtDirect(0, 23, util::PadRightSpaces(line1, 80));
    console::WriteAtDirect(0, 24, util::PadRightSpaces(line2, 80));
  }
  if (page == 1 && ei.WantsChat()) {
    platform::screen.TextAttr = HighlightAttr();
    console::WriteAtDirect(56, 24, "[WANTS CHAT]");
  }
  platform::screen.TextAttr = saved;

  // The window gives the status rows back or takes them; the cursor stays where it was unless
  // it sat on a row the status line now covers.
  int col = platform::screen.cursorX;
  int row = platform::screen.cursorY;
  if (page == 10) {
    platform::SetWindow(1, 1, 80, 25);
  } else {
    if (row >= 24) row = 23;
    platform::SetWindow(1, 1, 80, 23);
  }
  platform::GotoXY(col, row);

  ei.SetStatusLinePage(page);
}

// The caller's age in whole years from the session record's birth date (MM-DD-YY); 0 for a
// malformed date. A two-digit year above this year's is one of the previous century.
uint8_t CallerAge() {
  const texts::DateParts birth = texts::SplitDate(WritableExitInfo().BirthDate());
  platform::DateTime today = platform::Now();
  int cy = today.year % 100;
  if (!birth.Valid() || birth.year == cy) return 0;
  int age = (cy > birth.year ? cy : cy + 100) - birth.year - 1;
  if (today.month > birth.month || (today.month == birth.month && today.day >= birth.day)) ++age;
  return uint8_t(age);
}

// Page 8 gets the door's lines, each cut to the row; shown at once when page 8 is on screen.
void SetDoorStatusText(std::string_view line1, std::string_view line2) {
  doorText.line1 = std::string(line1.substr(0, platform::kScreenCols));
  doorText.line2 = std::string(line2.substr(0, platform::kScreenCols));
  if (core::WritableExitInfo().StatusLinePage() == 8) DrawStatusLine(18);
}

}  // namespace bixo::door::sysop
