// The wall's two tables of texts, and the dates in the caller's style.
#include "oneliners/wall_texts.h"

#include <algorithm>

#include <bixo/door/core/ra_records.h>
#include <bixo/door/session/door_log.h>
#include <bixo/door/texts/date_text.h>

namespace oneliners {

namespace {

using bixo::door::session::DoorLanguage;

constexpr bixo::door::session::DoorLanguageSetting kLanguageSetting{"RAPTOETS_LANG", "nl"};

constexpr WallTexts kDutch = {
    "De muur is leeg: laat als eerste een regel achter.",
    "Druk op een toets om de muur te zien.",
    "Een regel achterlaten? (J/N) ",
    "JjNn\x1b",
    "Jj",
    "J",
    "De muur is bezet; je regel is niet bewaard.",
    "De muur kon niet worden beschreven; je regel is niet bewaard.",
    "Druk op een toets om terug te gaan naar de BBS.",
};

constexpr WallTexts kEnglish = {
    "The wall is empty: be the first to leave a line.",
    "Press any key to see the wall.",
    "Leave a line? (Y/N) ",
    "YyNn\x1b",
    "Yy",
    "Y",
    "The wall is busy; your line was not saved.",
    "The wall could not be written; your line was not saved.",
    "Press any key to go back to the BBS.",
};

DoorLanguage wallLanguage = DoorLanguage::Own;

}  // namespace

// Dutch for anything but English.
const WallTexts& WallTextsOf(DoorLanguage language) {
  return language == DoorLanguage::English ? kEnglish : kDutch;
}

// The table of the session's language.
const WallTexts& Texts() { return WallTextsOf(wallLanguage); }

// The game's setting decides; what it cannot read is logged.
void SelectWallLanguage() {
  const bixo::door::session::DoorLanguageChoice choice = bixo::door::session::ChooseDoorLanguage(
      bixo::door::session::DoorLanguageInputsNow(kLanguageSetting), kLanguageSetting);
  if (!choice.problem.empty())
    bixo::door::session::WriteLog(choice.problem + ": the oneliners wall speaks Dutch");
  wallLanguage = choice.language;
}

// Dutch again.
void ResetWallLanguage() { wallLanguage = DoorLanguage::Own; }

// The library's date text with the year taken out: what stands before the last dash, or after
// the first in the style that begins with the year.
std::string WallDate(std::string_view date) {
  const uint8_t style = bixo::door::core::ExitInfo().DateFormat();
  const std::string text = bixo::door::texts::DateText(date, style);
  const size_t last = text.rfind('-');
  if (last == std::string::npos) return "";
  if (style == 3) return text.substr(3, 5);
  return text.substr(0, std::min<size_t>(last, 6));
}

}  // namespace oneliners
