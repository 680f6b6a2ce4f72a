#pragma once
// Which language a session plays. The sysop decides with RAPTOETS_LANG (nl, en or caller), or
// with the word RAPTOETS_LANG=NL, =EN or =CALLER in bixoopt when the variable is not set; with
// neither, every session is Dutch. "caller" follows the caller's own choice at the BBS: in a
// RemoteAccess session the language of EXITINFO.BBS, as LANGUAGE.RA names it and the door's
// prompts use it, plays English when its name or the name of its .RAL file says English
// (ENGLISH, or the Dutch ENGELS, in any case) and Dutch otherwise. DOOR32.SYS and DOOR.SYS
// carry no language the door could read: such a session plays Dutch under "caller".
#include <cstdint>
#include <string>

#include "game/game_texts.h"

namespace game {

// Everything the choice depends on, as the door library found it.
struct LanguageInputs {
  std::string setting;        // RAPTOETS_LANG, "" when not set
  std::string options;        // bixoopt
  bool remoteAccess = false;  // a RemoteAccess session, where the caller's language is known
  uint8_t languageNumber = 0; // the caller's language in EXITINFO.BBS; 0: the BBS had none usable
  std::string languageName;   // the LANGUAGE.RA record of that language: its name
  std::string ralFile;        // and its .RAL file
};

struct LanguageChoice {
  Language language = Language::Dutch;
  std::string problem;  // a setting that is none of the three, for the log; "" when none
};

LanguageChoice ChooseLanguage(const LanguageInputs& in);
// Sets the session's language from the environment and the session; after DoorStart.
void SelectGameLanguage();

}  // namespace game
