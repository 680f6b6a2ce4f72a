// The choice of a session's language: the sysop's setting first, the caller's language at the
// BBS only when the setting asks for it.
#include <bixo/door/session/door_language.h>

#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>

namespace bixo::door::session {

namespace {

// What a setting asks for.
enum class Wanted { Unknown, Own, English, Caller };

// The own code, en or caller in any case, blanks around it ignored.
Wanted Parse(std::string_view value, const DoorLanguageSetting& s) {
  std::string v = util::UpperCase(util::Trim(value));
  if (v == util::UpperCase(s.ownCode)) return Wanted::Own;
  if (v == "EN") return Wanted::English;
  if (v == "CALLER") return Wanted::Caller;
  return Wanted::Unknown;
}

// The value of the bixoopt word NAME=..., words split at blanks and commas; false when there
// is none.
bool OptionWord(std::string_view options, std::string_view name, std::string& value) {
  const std::string key = util::UpperCase(name) + "=";
  size_t at = 0;
  while (at < options.size()) {
    size_t end = options.find_first_of(" \t,", at);
    if (end == std::string_view::npos) end = options.size();
    std::string word = util::UpperCase(options.substr(at, end - at));
    if (word.compare(0, key.size(), key) == 0) {
      value = word.substr(key.size());
      return true;
    }
    at = end + 1;
  }
  return false;
}

// The file name at the end of a DOS or Linux path.
std::string_view BaseName(std::string_view path) {
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A language name or .RAL file name that says English, in English or in Dutch.
bool SaysEnglish(std::string_view name) {
  std::string n = util::UpperCase(name);
  return n.find("ENGLISH") != std::string::npos || n.find("ENGELS") != std::string::npos;
}

// A setting's value as the log may show it: short, control characters as '?'.
std::string Shown(std::string_view value) {
  std::string v(value.substr(0, 20));
  for (char& c : v)
    if (uint8_t(c) < 32 || c == 127) c = '?';
  return v;
}

}  // namespace

// The variable, else the bixoopt word, else the own language; "caller" by the caller's record.
DoorLanguageChoice ChooseDoorLanguage(const DoorLanguageInputs& in, const DoorLanguageSetting& s) {
  DoorLanguageChoice choice;
  std::string value = in.setting;
  std::string source(s.name);
  if (util::Trim(value).empty()) {
    if (!OptionWord(in.options, s.name, value)) return choice;
    source = "bixoopt " + source;
  }
  switch (Parse(value, s)) {
    case Wanted::English:
      choice.language = DoorLanguage::English;
      break;
    case Wanted::Caller:
      if (in.remoteAccess && in.languageNumber != 0 &&
          (SaysEnglish(in.languageName) || SaysEnglish(BaseName(in.ralFile))))
        choice.language = DoorLanguage::English;
      break;
    case Wanted::Unknown:
      choice.problem =
          source + "=" + Shown(value) + " is not " + std::string(s.ownCode) + ", en or caller";
      break;
    case Wanted::Own:
      break;
  }
  return choice;
}

// Reads the setting and the caller's language as DoorStart left them.
DoorLanguageInputs DoorLanguageInputsNow(const DoorLanguageSetting& s) {
  DoorLanguageInputs in;
  in.setting = platform::GetEnv(std::string(s.name));
  in.options = core::Lib.OptionString;
  in.remoteAccess = core::Lib.BbsKind == core::BbsKindType::RemoteAccess;
  in.languageNumber = core::ExitInfo().LanguageNumber();
  in.languageName = core::LanguageRecord().Name();
  in.ralFile = core::LanguageRecord().RalFile();
  return in;
}

}  // namespace bixo::door::session
