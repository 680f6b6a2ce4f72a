// The game's file places, by the door library's rule for a door's own files.
#include "game/game_files.h"

#include <bixo/door/console/door_files.h>
#include "game/game_texts.h"

namespace game {

namespace {

constexpr const char* kPackage = "raptoets";
constexpr const char* kWords = "raptoets.dat";

}  // namespace

// The session language's list: in BIXO_DATA_DIR, the program's directory, the installation's
// share directory.
std::string WordListFile() { return bixo::door::console::DoorShippedFile(kPackage, Texts().wordFile); }

// The Dutch word list beside the program makes its directory the game's own, score table
// included, whatever the language: every language plays to the same top 10.
std::string ScoreDir() { return bixo::door::console::DoorDataDir(kPackage, kWords); }

}  // namespace game
