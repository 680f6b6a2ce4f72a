// The session's language by the library's rule; a setting that is none of the three is
// logged, and the game plays Dutch.
#include "game/game_language.h"

#include <bixo/door/session/door_log.h>

namespace game {

// The library's choice in the game's terms: its own language is Dutch.
LanguageChoice ChooseLanguage(const LanguageInputs& in) {
  const bixo::door::session::DoorLanguageChoice c =
      bixo::door::session::ChooseDoorLanguage(in, kLanguageSetting);
  LanguageChoice choice;
  choice.language = c.language == bixo::door::session::DoorLanguage::English ? Language::English
                                                                              : Language::Dutch;
  if (!c.problem.empty()) choice.problem = c.problem + ": the game plays Dutch";
  return choice;
}

// Reads the setting and the caller's language as DoorStart left them.
void SelectGameLanguage() {
  LanguageChoice choice = ChooseLanguage(bixo::door::session::DoorLanguageInputsNow(kLanguageSetting));
  if (!choice.problem.empty()) bixo::door::session::WriteLog(choice.problem);
  SetGameLanguage(choice.language);
}

}  // namespace game
