#pragma once
// Where the game's files live. The word list of the session's language (raptoets.dat, Dutch;
// raptoets-en.dat, English) is read from the data directory (BIXO_DATA_DIR), beside the
// program, or, for a program installed in PREFIX/bin, from PREFIX/share/raptoets. The score
// table raptoets.sco and its lock raptoets.lck, one for every language, are kept in one
// writable directory: BIXO_DATA_DIR when set; beside the program when raptoets.dat is there
// (a door directory of its own, as the build tree is); else PREFIX/var/games/raptoets. The rule
// is the door library's (DoorShippedFile, DoorDataDir), which the oneliners door keeps too.
#include <string>

namespace game {

// The directory that holds (or will hold) raptoets.sco, with a trailing slash.
std::string ScoreDir();
// The session language's word list, where it is found (the first place tried when it is
// nowhere).
std::string WordListFile();

}  // namespace game
