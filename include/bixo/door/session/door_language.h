#pragma once
// Which of its two languages a door speaks to a caller: its own (Dutch for this tree's doors)
// or English. The sysop decides with an environment variable the door names (RAPTOETS_LANG for
// this tree's doors), or, when it is not set, with the word NAME=VALUE in bixoopt; the value is
// the own language's code ("nl"), "en" or "caller", in any case, blanks around it ignored; with
// neither, every session speaks the door's own language. "caller" follows the caller's choice
// at the BBS: in a RemoteAccess session the language of EXITINFO.BBS, as LANGUAGE.RA names it
// and the door's prompts use it, is English when its name or the name of its .RAL file says so
// (ENGLISH, or the Dutch ENGELS, in any case); a DOOR32.SYS or DOOR.SYS carries no language
// the door could read, so such a session speaks the door's own.
//
// Data model: DoorLanguageSetting names the setting and the own language; DoorLanguageInputs
// is everything the choice depends on, as the library found it; DoorLanguageChoice is the
// language and, for a value that is none of the three, the sentence for the log.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::session {

enum class DoorLanguage : uint8_t { Own, English };

struct DoorLanguageSetting {
  std::string_view name;     // the environment variable and bixoopt word, "RAPTOETS_LANG"
  std::string_view ownCode;  // the value for the door's own language, "nl"
};

struct DoorLanguageInputs {
  std::string setting;        // the environment variable, "" when not set
  std::string options;        // bixoopt
  bool remoteAccess = false;  // a RemoteAccess session, where the caller's language is known
  uint8_t languageNumber = 0; // the caller's language in EXITINFO.BBS; 0: the BBS had none usable
  std::string languageName;   // the LANGUAGE.RA record of that language: its name
  std::string ralFile;        // and its .RAL file
};

struct DoorLanguageChoice {
  DoorLanguage language = DoorLanguage::Own;
  // "NAME=value is not nl, en or caller" (the value shortened, control characters as "?") for
  // a value that is none of the three; "" otherwise. The door adds what it speaks then.
  std::string problem;
};

// The choice for these inputs.
DoorLanguageChoice ChooseDoorLanguage(const DoorLanguageInputs& in, const DoorLanguageSetting& s);
// The inputs as DoorStart left them: the environment, bixoopt and the caller's language record.
DoorLanguageInputs DoorLanguageInputsNow(const DoorLanguageSetting& s);

}  // namespace bixo::door::session
