// The choice of the session's language: the sysop's setting first, the caller's language at
// the BBS only when the setting asks for it.
#include "game/game_language.h"

#include <string_view>

#include <bixo/door/core/library_state.h>
#include <bixo/door/core/ra_records.h>
#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>

namespace game {

namespace {

constexpr std::string_view kSettingName = "RAPTOETS_LANG";

// What a setting asks for.
enum class Wanted { Unknown, Dutch, English, Caller };

// nl, en or caller in any case, blanks around it ignored.
Wanted Parse(std::string_view value) {
  std::string v = bixo::util::UpperCase(bixo::util::Trim(value));
  if (v == "NL") return Wanted::Dutch;
  if (v == "EN") return Wanted::English;
  if (v == "CALLER") return Wanted::Caller;
  return Wanted::Unknown;
}

// The value of the bixoopt word RAPTOETS_LANG=..., words split at blanks and commas; false
// when there is none.
bool OptionWord(std::string_view options, std::string& value) {
  const std::string key = std::string(kSettingName) + "=";
  size_t at = 0;
  while (at < options.size()) {
    size_t end = options.find_first_of(" \t,", at);
    if (end == std::string_view::npos) end = options.size();
    std::string word = bixo::util::UpperCase(options.substr(at, end - at));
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
  std::string n = bixo::util::UpperCase(name);
  return n.find("ENGLISH") != std::string::npos || n.find("ENGELS") != std::string::npos;
}

// A setting's value as the log may show it: short, control characters as '?'.
std::string Shown(std::string_view value) {
  std::string s(value.substr(0, 20));
  for (char& c : s)
    if (uint8_t(c) < 32 || c == 127) c = '?';
  return s;
}

}  // namespace

// RAPTOETS_LANG, else the bixoopt word, else Dutch; "caller" by the caller's language record.
LanguageChoice ChooseLanguage(const LanguageInputs& in) {
  LanguageChoice choice;
  std::string value = in.setting;
  std::string source = std::string(kSettingName);
  if (bixo::util::Trim(value).empty()) {
    if (!OptionWord(in.options, value)) return choice;
    source = "bixoopt " + source;
  }
  switch (Parse(value)) {
    case Wanted::English:
      choice.language = Language::English;
      break;
    case Wanted::Caller:
      if (in.remoteAccess && in.languageNumber != 0 &&
          (SaysEnglish(in.languageName) || SaysEnglish(BaseName(in.ralFile))))
        choice.language = Language::English;
      break;
    case Wanted::Unknown:
      choice.problem = source + "=" + Shown(value) + " is not nl, en or caller: the game plays Dutch";
      break;
    case Wanted::Dutch:
      break;
  }
  return choice;
}

// Reads the setting and the caller's language as DoorStart left them.
void SelectGameLanguage() {
  LanguageInputs in;
  in.setting = bixo::platform::GetEnv(kSettingName);
  in.options = bixo::door::core::Lib.OptionString;
  in.remoteAccess = bixo::door::core::Lib.BbsKind == bixo::door::core::BbsKindType::RemoteAccess;
  in.languageNumber = bixo::door::core::ExitInfo().LanguageNumber();
  in.languageName = bixo::door::core::LanguageRecord().Name();
  in.ralFile = bixo::door::core::LanguageRecord().RalFile();
  LanguageChoice choice = ChooseLanguage(in);
  if (!choice.problem.empty()) bixo::door::session::WriteLog(choice.problem);
  SetGameLanguage(choice.language);
}

}  // namespace game
