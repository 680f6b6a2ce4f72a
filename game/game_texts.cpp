// The two tables of the game's texts. The Dutch one is the game as it always was, byte for
// byte; the English one says the same in as many characters wherever a column depends on it.
#include "game/game_texts.h"
#include <bixo/platform/door_state.h>

namespace game {

LanguageState gameLanguage;
BIXO_DOOR_STATE(gameLanguage);

namespace {

constexpr GameTexts kDutch = {
    "raptoets.dat",
    "RapToets 2000 V1.00",
    "Level : ",
    "Score : ",
    {"1. Start spel", "2. Top 10", "3. Info", "4. Stoppen"},
    {"Wat is RapToets...", "Heel simpel, gewoon proberen de woorden goed in te typen.",
     "In het begin lijkt het makkelijk, maar dat lykt maar zo.",
     "De woorden gaan steeds sneller en sneller.",
     "Probeer de hoogste score te behalen, en kom in de Top 10",
     "terecht, als een snelle typer...", "Succes...."},
    "Naam                  Score",
    {"Het woordenbestand raptoets.dat ontbreekt of is te kort.",
     "Zonder woorden kan er niet gespeeld worden."},
    "Cc",
    "C: de top 10 van de competitie",
    "Top 10 van de competitie ",
    {"Naam", "BBS", "Score"},
    "Je score kon niet worden bewaard.",
};

constexpr GameTexts kEnglish = {
    "raptoets-en.dat",
    "RapToets 2000 V1.00",
    "Level : ",
    "Score : ",
    {"1. Start game", "2. Top 10", "3. Info", "4. Quit"},
    {"What is RapToets...", "Very simple: just try to type the words correctly.",
     "At first it looks easy, but looks can be deceiving.",
     "The words come faster and faster.",
     "Go for the highest score and earn a place in the Top 10",
     "among the fastest typists...", "Good luck...."},
    "Name                  Score",
    {"The word file raptoets-en.dat is missing or too short.",
     "Without words there is no game to play."},
    "Ll",
    "L: the league's top 10",
    "The top 10 of the league ",
    {"Name", "BBS", "Score"},
    "Your score could not be saved.",
};

static_assert(kEnglish.topTenHeading.size() == kDutch.topTenHeading.size());
static_assert(kEnglish.leagueTitle.size() == kDutch.leagueTitle.size());

}  // namespace

// Dutch for anything but English.
const GameTexts& TextsOf(Language language) {
  return language == Language::English ? kEnglish : kDutch;
}

// The texts of the session's language.
const GameTexts& Texts() { return TextsOf(gameLanguage.language); }

// From now on the game speaks that language.
void SetGameLanguage(Language language) { gameLanguage.language = language; }

// The default again.
void ResetGameLanguage() { gameLanguage = LanguageState{}; }

}  // namespace game
