#pragma once
// The oneliners door: each caller reads the last lines that callers left on the wall and may
// leave one of their own. Built on the door library's public operations alone.
#include <string>

namespace oneliners {

// The names of the door's files in the program's directory.
constexpr const char* kWallFile = "oneliners.dat";
constexpr const char* kLockFile = "oneliners.lck";
// The sysop's optional screen before the wall (ONELINER.ANS, .AVT, .ASC, ...).
constexpr const char* kIntroFile = "ONELINER";

// The whole door: DoorStart, the sysop's screen, the wall, the question, the line, the wall again, a key.
void RunOneliners();

// Adds the caller's line to the wall file under its lock; false, with why in message, when it
// could not be saved.
bool LeaveLine(const std::string& name, const std::string& text, std::string& message);

}  // namespace oneliners
