#pragma once
// The oneliners door: each caller reads the last lines that callers left on the wall and may
// leave one of their own. Built on the door library's public operations alone.
#include <string>

namespace oneliners {

// The names of the door's files, kept where the library keeps a door's own files: beside the
// program in a door directory of its own (or where a wall already is), else in the
// installation's var/games/raptoets/, or in BIXO_DATA_DIR.
constexpr const char* kWallFile = "oneliners.dat";
constexpr const char* kLockFile = "oneliners.lck";
constexpr const char* kPackage = "raptoets";
// The sysop's optional screen before the wall (ONELINER.ANS, .AVT, .ASC, ...).
constexpr const char* kIntroFile = "ONELINER";

// The Linux paths of the wall and of its lock.
std::string WallPath();
std::string WallLockPath();

// The whole door: DoorStart, the sysop's screen, the wall, the question, the line, the wall again, a key.
void RunOneliners();

// Adds the caller's line to the wall file under its lock; false, with why in message, when it
// could not be saved.
bool LeaveLine(const std::string& name, const std::string& text, std::string& message);

}  // namespace oneliners
