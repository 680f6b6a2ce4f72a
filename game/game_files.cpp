// The game's file places, from BIXO_DATA_DIR and the program's own directory (the real file's,
// so a program started through a symlink finds its installation).
#include "game/game_files.h"

#include "door/core/library_state.h"
#include "platform/files.h"

namespace game {

namespace {

constexpr const char* kWords = "raptoets.dat";

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

// PREFIX/ for a program in PREFIX/bin/; empty otherwise.
std::string InstallPrefix() {
  std::string dir = door::core::Lib.ProgramDir;
  if (dir.size() < 5) return {};
  std::string tail = dir.substr(dir.size() - 5);
  if (tail != "/bin/" && tail != "\\bin\\") return {};
  return dir.substr(0, dir.size() - 4);
}

std::string DataDirSetting() { return WithSlash(platform::GetEnv("BIXO_DATA_DIR")); }

bool Exists(const std::string& path) { return platform::FileExists(platform::MapPath(path)); }

}  // namespace

// BIXO_DATA_DIR, the program's directory, the installation's share directory.
std::string WordListFile() {
  std::string data = DataDirSetting();
  if (!data.empty() && Exists(data + kWords)) return platform::MapPath(data + kWords);
  std::string beside = door::core::Lib.ProgramDir + kWords;
  if (Exists(beside)) return platform::MapPath(beside);
  std::string prefix = InstallPrefix();
  if (!prefix.empty() && Exists(prefix + "share/raptoets/" + kWords))
    return platform::MapPath(prefix + "share/raptoets/" + kWords);
  return platform::MapPath(data.empty() ? beside : data + kWords);
}

// BIXO_DATA_DIR; beside the program when its word list is there or it is not installed.
std::string ScoreDir() {
  std::string data = DataDirSetting();
  if (!data.empty()) return data;
  const std::string& prog = door::core::Lib.ProgramDir;
  std::string prefix = InstallPrefix();
  if (prefix.empty() || Exists(prog + kWords)) return prog;
  return prefix + "var/games/raptoets/";
}

}  // namespace game
