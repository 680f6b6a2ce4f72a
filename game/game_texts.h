#pragma once
// The game's texts, one table per language: Dutch, the game's own and the default, and
// English. Where a text stands and in which colour is the screens' business, the same in every
// language; a table holds only the words, and where the layout needs it an English text has
// the length of its Dutch one (the top 10's heading, whose "Score" stands over the scores).
// Both tables name their word list too. The session's language is chosen once, at the start
// (game_language.h), and stays for the whole run.
#include <cstdint>
#include <string_view>

namespace game {

enum class Language : uint8_t { Dutch, English };

struct GameTexts {
  std::string_view wordFile;        // the word list, beside raptoets.dat
  std::string_view title;           // in the title bar
  std::string_view levelLabel, scoreLabel;  // in the level/score box
  std::string_view menu[4];         // the four items, "1. ..." to "4. ..."
  std::string_view info[7];         // the information screen, the last one "good luck"
  std::string_view topTenHeading;   // over the names and the scores
  std::string_view noWords[2];      // the word list gives no words
  // The league's top 10 (league_screen.cpp): the key that shows it from the local top 10 (in
  // both cases) and its hint there, the title before the league's name (as long in every
  // language, as the name follows it), and the heads over player, board and score.
  std::string_view leagueKey, leagueHint, leagueTitle, leagueHeads[3];
  std::string_view scoreNotSaved;   // the game's score could not be written to the table
};

// The table of a language.
const GameTexts& TextsOf(Language language);

// The language of this session and its texts.
struct LanguageState {
  Language language = Language::Dutch;
};
extern LanguageState gameLanguage;
const GameTexts& Texts();
void SetGameLanguage(Language language);
// Back to Dutch (tests).
void ResetGameLanguage();

}  // namespace game
