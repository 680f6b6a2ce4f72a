// The prompt table: the caller's .RAL language file, kept open from start-up to the end and read
// again for every prompt, with the built-in English texts wherever the file has none.
//
// A .RAL file: a 16-bit count N, then N 16-bit stored positions (prompt k at byte 2k); the real
// position is stored - stored div 256. At the real position: a colour byte, then the text up to
// the next prompt's position (or the end of the file), trailing 00h/FFh bytes not included.
#include "door/texts/prompts.h"

#include "door/core/library_state_internal.h"
#include "door/core/ra_paths.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/texts/shown_text.h"
#include "door/texts/texts_hooks.h"
#include <bixo/platform/exit.h>
#include <bixo/platform/files.h>
#include <bixo/platform/run_errors.h>
#include "platform/screen.h"
#include "platform/wait.h"
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"

namespace bixo::door::texts {

PromptState prompts;
BIXO_STATE_RESET(prompts, ResetPrompts);

namespace {


struct DefaultText {
  uint16_t code;
  const char* text;
};

// The built-in English texts, by prompt number.
constexpr DefaultText kDefaultPrompts[] = {
    {1, "Y Yes"},
    {2, "N No"},
    {37, "Sorry, but your access to this system has been suspended by the sysop."},
    {40, "minutes"},
    {64, "Sorry, daily time limit exceeded -- call back tomorrow."},
    {65, "WARNING -- Time remaining:"},
    {66, "* User Inactivity Timeout, Disconnecting *"},
    {67, "You are about to be disconnected for inactivity!"},
    {68, "YN= Continue? [Yes/no/=]"},
    {69, "Sysop breaking in for a chat:"},
    {71, "Sysop chat mode ended"},
    {98, "Choose a user (enter the line number): "},
    {99, "Sorry, there isn't anyone on that line"},
    {100, "doesn't wish to be disturbed."},
    {102, "Message to"},
    {104, "Aborted."},
    {105, "Processing..."},
    {106, "Message sent"},
    {117, "ON "},
    {118, "OFF"},
    {168, "Callers On-Line to"},
    {169, "Name                         Line   BaudRate   Status     Location"},
    {170, "Browsing"},
    {171, "File Xfer"},
    {172, "Messages"},
    {173, "Door"},
    {174, "Sysop Chat"},
    {175, "Quest'naire"},
    {251, "Sunday"},
    {252, "Monday"},
    {253, "Tuesday"},
    {254, "Wednesday"},
    {255, "Thursday"},
    {256, "Friday"},
    {257, "Saturday"},
    {258, "Press (Enter) to continue:"},
    {272, "There is no message text!"},
    {273, "Delete starting at line #"},
    {274, "Delete ending   at line #"},
    {275, "Enter line # to edit"},
    {276, "Maximum length exceeded!"},
    {283, "Begin your message now. Words are wrapped automaticaly."},
    {284, "Maximum of"},
    {285, "lines"},
    {286, "characters per line"},
    {287, "Functions available:"},
    {288, "lines in text"},
    {289, "D Delete"},
    {290, "E Edit line"},
    {291, "R Replace"},
    {292, "I Insert"},
    {293, "H Help"},
    {294, "C Continue"},
    {295, "L List text"},
    {296, "S Save"},
    {297, "Q Quit"},
    {298, "Select:"},
    {299, "Are you sure"},
    {301, "Saving message to disk ..."},
    {302, "Subject :"},
    {303, "Enter the name to use :"},
    {304, "Verifying user ..."},
    {305, "You can't use another user's name!"},
    {306, "You can't use that name, try another"},
    {307, "To      :"},
    {322, "From    :"},
    {332, "Private"},
    {384, "Jan"},
    {385, "Feb"},
    {386, "Mar"},
    {387, "Apr"},
    {388, "May"},
    {389, "Jun"},
    {390, "Jul"},
    {391, "Aug"},
    {392, "Sep"},
    {393, "Oct"},
    {394, "Nov"},
    {395, "Dec"},
    {477, "DD-MM-YY"},
    {478, "MM-DD-YY"},
    {479, "YY-MM-DD"},
    {480, "DD-Mmm-YY"},
    {489, "Nobody"},
    {651, "Unknown"},
    {652, "Male"},
    {653, "Female"},
};
static_assert(sizeof kDefaultPrompts / sizeof kDefaultPrompts[0] == 87);

// Writes a warning on the local screen only (the output channel is not installed yet).
void LocalLine(std::string_view s) {
  platform::ConsoleWrite(s);
  platform::ConsoleWrite("\r\n");
}

// The one-second pause after a warning, so the sysop can read it.
void PauseForSysop() {
  platform::RunFlushHooks();
  platform::SleepMs(1000);
}

// Whether a file opens for reading (and closes it again).
bool Opens(const std::string& path) {
  int fd = platform::OpenFile(platform::MapPath(path), platform::Access::Read,
                              platform::Share::DenyWrite, platform::Create::No);
  if (fd < 0) return false;
  platform::CloseFile(fd);
  return true;
}

// Characters from..to (1-based, inclusive) of a date, blank where the date is shorter.
std::string DateChars(std::string_view date, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i <= to; ++i) out.push_back(i <= date.size() ? date[i - 1] : ' ');
  return out;
}

// Reads exactly n bytes at pos; false on a seek or read error or a short read.
bool ReadAt(int fd, long pos, void* buf, size_t n) {
  return platform::SeekTo(fd, pos) && core::ReadUpTo(fd, buf, n) == long(n);
}

// The byte position a stored index value stands for.
long RealPosition(uint16_t stored) { return long(stored) - long(stored / 256); }

}  // namespace

// No file open, the fixed settings at their defaults.
void ResetPrompts() {
  if (prompts.PromptFile >= 0) platform::CloseFile(prompts.PromptFile);
  prompts = PromptState{};
}

// The built-in English text of a number, empty when there is none.
std::string DefaultPrompt(uint16_t code) {
  for (const auto& d : kDefaultPrompts)
    if (d.code == code) return d.text;
  return {};
}

// Reads record number (1-based) of LANGUAGE.RA; true when it exists and its .RAL file opens.
bool SelectLanguage(uint8_t number) {
  if (number == 0) return false;
  int fd = core::OpenRaFile("Language.Ra", platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) return false;
  long size = platform::FileSize(fd);
  long count = size < 0 ? 0 : size / long(core::LanguageRecordType::kSize);
  core::LanguageRecordType rec;
  bool ok = number <= count &&
            platform::SeekTo(fd, long(number - 1) * long(core::LanguageRecordType::kSize)) &&
            core::ReadUpTo(fd, rec.bytes.data(), core::LanguageRecordType::kSize) ==
                long(core::LanguageRecordType::kSize);
  platform::CloseFile(fd);
  if (!ok) return false;
  core::ra.LanguageRecord = rec;
  // The name is used as stored: a bare name is looked for in the current directory.
  int ral = core::OpenMapped(rec.RalFile(), platform::Access::Read, platform::Share::DenyWrite);
  if (ral < 0) return false;
  platform::CloseFile(ral);
  return true;
}

// Chooses the caller's language, falling back to language 1 and then to FallbackRalName, and
// opens its .RAL file; without any .RAL file every prompt is a built-in text.
void LoadPrompts() {
  // Loaded again (another language): the file of the last load is not kept open.
  ClosePrompts();
  auto& info = core::WritableExitInfo();
  auto& lang = core::WritableLanguageRecord();
  if (info.LanguageNumber() == 0) info.SetLanguageNumber(1);
  if (!SelectLanguage(info.LanguageNumber())) {
    if (prompts.LanguageWarnings) {
      LocalLine("Unable to use requested .RAL file. Trying language 1.");
      PauseForSysop();
    }
    if (!SelectLanguage(1)) {
      if (prompts.LanguageWarnings)
        LocalLine("Unable to use language 1. Trying " + prompts.FallbackRalName);
      info.SetLanguageNumber(0);
      lang.SetName("Default");
      std::string name = util::Cap(util::Trim(prompts.FallbackRalName), 60);
      std::string found;
      if (!name.empty()) {
        for (const std::string& candidate :
             {name, core::Lib.ProgramDir + name, core::Lib.RaSystemDir + name}) {
          if (Opens(candidate)) {
            found = candidate;
            break;
          }
        }
      }
      if (found.empty()) {
        lang.SetRalFile("");
        if (prompts.LanguageWarnings) {
          const char* warning = "WARNING: Unable to open any .RAL file. Some text may be suppressed!";
          LocalLine(warning);
          PauseForSysop();
          HookWriteLog(warning);
        }
        return;
      }
      lang.SetRalFile(found);
    }
  }
  std::string ral = lang.RalFile();
  if (ral.empty()) return;
  int fd = platform::OpenFile(platform::MapPath(ral), platform::Access::Read,
                              platform::Share::DenyWrite, platform::Create::No);
  if (fd < 0) platform::RunError(platform::kDiskReadError);
  uint8_t count[2];
  if (!ReadAt(fd, 0, count, 2)) {
    platform::CloseFile(fd);
    platform::RunError(platform::kDiskReadError);
  }
  prompts.PromptFile = fd;
  prompts.PromptCount = uint16_t(count[0] | count[1] << 8);
}

// The text of a prompt: from the .RAL file (with its colour as a backtick code), else built in.
std::string GetPrompt(uint16_t code) {
  std::string text;
  bool failed = false;
  if (code >= 1 && code <= prompts.PromptCount && prompts.PromptFile >= 0) {
    const int fd = prompts.PromptFile;
    uint8_t w[4] = {};
    const bool last = code == prompts.PromptCount;
    failed = !ReadAt(fd, 2L * code, w, last ? 2 : 4);
    long start = 0, end = 0;
    if (!failed) {
      start = RealPosition(uint16_t(w[0] | w[1] << 8));
      if (last) {
        end = platform::FileSize(fd);
        failed = end < 0;
      } else {
        end = RealPosition(uint16_t(w[2] | w[3] << 8));
      }
    }
    uint8_t colour = 0;
    if (!failed) {
      size_t length = uint8_t(end - start - 1);
      std::string raw(length, '\0');
      failed = !ReadAt(fd, start, &colour, 1) ||
               (length && core::ReadUpTo(fd, raw.data(), length) != long(length));
      if (!failed) {
        const bool hadFF = raw.find('\xFF') != std::string::npos;
        while (!raw.empty() && (raw.back() == '\0' || raw.back() == '\xFF')) raw.pop_back();
        text = raw;
        if (prompts.PromptColours && colour != 0 && !text.empty()) {
          std::string codeText = "`A" + util::NumStr(colour) + ":";
          size_t at = 0;
          if (hadFF) {
            size_t space = text.find(' ');
            at = space == std::string::npos ? 0 : space + 1;
          }
          text.insert(at, codeText);
        }
      }
    }
  }
  if (failed) return {};
  if (text.empty()) text = DefaultPrompt(code);
  return util::Cap(text);
}

// A prompt's shown text (see the header).
std::string PromptText(uint16_t code) { return ShownText(GetPrompt(code)); }

// Closes the .RAL file at the end of the door.
void ClosePrompts() {
  if (prompts.PromptFile >= 0) platform::CloseFile(prompts.PromptFile);
  prompts.PromptFile = -1;
  prompts.PromptCount = 0;
}

// Month, day and year of a MM-DD-YY date; a part that is missing or not a number is 0.
DateParts SplitDate(std::string_view date) {
  auto part = [&](size_t at) { return at < date.size() ? int(util::StrToInt(date.substr(at, 2))) : 0; };
  return DateParts{part(0), part(3), part(6)};
}

// A MM-DD-YY date in one of the four date styles (0: the caller's), 9 characters.
std::string DateText(std::string_view date, uint8_t style) {
  const DateParts parts = SplitDate(date);
  if (!parts.Valid()) return "Invalid  ";
  if (style == 0) style = core::WritableExitInfo().DateFormat();
  if (style < 1 || style > 4) style = 4;
  std::string mm = DateChars(date, 1, 2), dd = DateChars(date, 4, 5), yy = DateChars(date, 7, 8);
  switch (style) {
    case 1: return dd + "-" + mm + "-" + yy + " ";
    case 2: return mm + "-" + dd + "-" + yy + " ";
    case 3: return yy + "-" + mm + "-" + dd + " ";
    default:
      return DateChars(date, 4, 6) + PromptText(uint16_t(383 + parts.month)) + DateChars(date, 6, 8);
  }
}

// Eight characters, bit 0 first: "X" for a set bit, "-" for a clear one.
std::string FlagText(uint8_t b) {
  std::string s;
  for (int i = 0; i < 8; ++i) s.push_back((b >> i) & 1 ? 'X' : '-');
  return s;
}

}  // namespace bixo::door::texts
