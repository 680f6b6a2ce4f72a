#pragma once
// Which language a session plays, by the library's rule for a door's language
// (<bixo/door/session/door_language.h>) with the setting RAPTOETS_LANG: nl (the default, the
// game's own Dutch), en or caller; or the word RAPTOETS_LANG=NL, =EN or =CALLER in bixoopt
// when the variable is not set.
#include <string>

#include <bixo/door/session/door_language.h>
#include "game/game_texts.h"

namespace game {

// The setting this tree's doors share: the oneliners wall speaks what the game plays.
constexpr bixo::door::session::DoorLanguageSetting kLanguageSetting{"RAPTOETS_LANG", "nl"};

// Everything the choice depends on, as the door library found it.
using LanguageInputs = bixo::door::session::DoorLanguageInputs;

struct LanguageChoice {
  Language language = Language::Dutch;
  std::string problem;  // a setting that is none of the three, for the log; "" when none
};

LanguageChoice ChooseLanguage(const LanguageInputs& in);
// Sets the session's language from the environment and the session; after DoorStart.
void SelectGameLanguage();

}  // namespace game
