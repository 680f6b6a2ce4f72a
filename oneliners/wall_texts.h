#pragma once
// What the wall says to the caller, in the session's language: Dutch (its own, as the game's)
// or English, chosen by the setting the game uses (RAPTOETS_LANG, or its bixoopt word; see
// raptoets(6)). The sysop's log stays English. Dates are shown in the caller's date style
// from the session record, without the year.
//
// Data model: WallTexts is one language's table; the session's language is a module variable
// that SelectWallLanguage sets after DoorStart.
#include <string>
#include <string_view>

#include <bixo/door/session/door_language.h>

namespace oneliners {

struct WallTexts {
  std::string_view empty;       // in place of the entries of an empty wall
  std::string_view seeWall;     // under the sysop's screen
  std::string_view question;    // leave a line?
  std::string_view answerKeys;  // the keys that answer it (yes, no, ESC)
  std::string_view yesKeys;     // of those, the ones that say yes
  std::string_view yes;         // the answer as it is echoed
  std::string_view busy;        // the lock stayed taken
  std::string_view notWritten;  // the wall could not be written
  std::string_view goodbye;     // the last words
};

// The table of a language.
const WallTexts& WallTextsOf(bixo::door::session::DoorLanguage language);
// The session's table.
const WallTexts& Texts();
// Chooses the session's language (a setting that is none of the three is logged); after
// DoorStart.
void SelectWallLanguage();
// The own language again, for tests.
void ResetWallLanguage();

// A MM-DD-YY date of the wall in the caller's date style without its year ("04-Jan", "01-04"):
// at most 6 characters, "" for a text that is no date.
std::string WallDate(std::string_view date);

}  // namespace oneliners
