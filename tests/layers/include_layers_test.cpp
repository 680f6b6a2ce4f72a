// The layering of the tree, read from its #include lines. Each folder is a layer and may
// include only its own files and those of the layers beneath it; util/ includes nothing but
// itself; the programs take from platform/ only its runtime services. A file in a folder that
// the table does not place, or an include of tests/ or bench/ from the tree, fails as well.
// Lower layers reach up only through hooks the upper ones install, which needs no include.
// A public header (include/bixo/LAYER/...) belongs to its layer, and so does its include
// <bixo/LAYER/...>; the umbrella and the version header sit above the library's layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up; the programs share the top rank and use none of each other.
struct Layer {
  std::string_view folder;
  int rank;
};
constexpr Layer kLayers[] = {
    {"platform", 0},    {"util", 1},        {"door/core", 2},    {"door/link", 3},
    {"door/console", 4}, {"door/texts", 5}, {"door/sysop", 6},   {"door/session", 7},
    {"bixo", 8},        {"game", 9},        {"oneliners", 9},    {"tools", 9},
};
constexpr int kProgramRank = 9;

// What a program may include of platform/: files, the clock, the end of the program.
constexpr std::string_view kRuntimeServices[] = {
    "platform/files.h", "platform/clock.h", "platform/time_constants.h", "platform/exit.h",
    "platform/run_errors.h",
};

// Folders of the tree that hold no layer and that no layer may include. Build trees (any
// folder with a CMakeCache.txt) and hidden folders are not read either.
constexpr std::string_view kOutside[] = {"tests", "bench", "demo"};

const Layer* FolderLayer(std::string_view path);

// A path of the tree or an include as the layer table names it: include/bixo/door/core/x.h
// and bixo/door/core/x.h are door/core/x.h; bixo/bixo.h stays itself.
std::string_view Canonical(std::string_view path) {
  if (path.substr(0, 8) == "include/") path.remove_prefix(8);
  if (path.substr(0, 5) == "bixo/" && FolderLayer(path.substr(5))) path.remove_prefix(5);
  return path;
}

// The layer a path of the tree or an include belongs to, or nullptr.
const Layer* LayerOf(std::string_view path) { return FolderLayer(Canonical(path)); }

// The layer whose folder holds path (relative, with '/'), or nullptr.
const Layer* FolderLayer(std::string_view path) {
  const Layer* best = nullptr;
  for (const Layer& l : kLayers) {
    if (path.size() > l.folder.size() && path.substr(0, l.folder.size()) == l.folder &&
        path[l.folder.size()] == '/' && (!best || l.folder.size() > best->folder.size()))
      best = &l;
  }
  return best;
}

// Whether a path lies in a folder outside the layers (tests/, bench/, ...).
bool IsOutside(std::string_view path) {
  for (std::string_view o : kOutside)
    if (path.size() > o.size() && path.substr(0, o.size()) == o && path[o.size()] == '/') return true;
  return false;
}

// Why an include from file (in layer from) of target breaks the layering; nullopt if it does not.
std::optional<std::string> Breach(const Layer& from, const std::string& target) {
  if (IsOutside(target)) return "includes " + target + ", which is outside the layers";
  const Layer* to = LayerOf(target);
  if (!to) return std::nullopt;  // a system or library header
  if (to->folder == from.folder) return std::nullopt;
  if (from.folder == "util") return "util/ is pure and includes " + target;
  if (to->rank >= from.rank)
    return std::string(to->rank == from.rank ? "sideways" : "upwards") + " to " + target;
  if (from.rank == kProgramRank && to->folder == "platform" &&
      std::find(std::begin(kRuntimeServices), std::end(kRuntimeServices), Canonical(target)) ==
          std::end(kRuntimeServices))
    return "a program takes " + target + " from platform/, which is not a runtime service";
  return std::nullopt;
}

// Every breach of the layering under root, one line each: "file:line: why".
std::vector<std::string> LayeringBreaches(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_directory()) {
      if (IsOutside(rel + "/") || it->path().filename().string()[0] == '.' ||
          fs::exists(it->path() / "CMakeCache.txt"))
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const Layer* from = LayerOf(rel);
    if (!from) {
      out.push_back(rel + ": in no layer of the table");
      continue;
    }
    std::ifstream in(it->path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      if (auto why = Breach(*from, m[1].str()))
        out.push_back(rel + ":" + std::to_string(n) + ": " + *why);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(IncludeLayers, TheTreeKeepsItsLayers) {
  const char* source = std::getenv("RAPTOETS_SOURCE_DIR");
  if (!source) source = BIXO_SOURCE_DIR;  // run by hand: the tree it was built from
  ASSERT_TRUE(fs::exists(fs::path(source) / "door")) << source;
  std::vector<std::string> breaches = LayeringBreaches(source);
  EXPECT_TRUE(breaches.empty()) << Joined(breaches);
}

// One file with one include in a small tree of its own: flagged or not, and why.
TEST(IncludeLayers, EachRuleOnAFixtureTree) {
  struct Case {
    const char* file;
    const char* include;
    const char* breach;  // a part of the message, nullptr: allowed
  } cases[] = {
      {"door/console/a.cpp", "door/link/fossil.h", nullptr},
      {"door/console/a.cpp", "door/console/key_input.h", nullptr},
      {"door/session/a.cpp", "door/core/library_state.h", nullptr},
      {"door/link/a.cpp", "door/console/output_channel.h", "upwards to door/console/"},
      {"door/core/a.h", "door/session/ra_files.h", "upwards"},
      {"platform/a.cpp", "util/text_helpers.h", "upwards"},
      {"door/console/a.cpp", "game/game_play.h", "upwards"},
      {"game/a.cpp", "tools/lib/bbs_files.h", "sideways"},
      {"oneliners/a.cpp", "game/score_table.h", "sideways"},
      {"util/a.cpp", "platform/clock.h", "util/ is pure"},
      {"util/a.cpp", "util/text_helpers.h", nullptr},
      {"game/a.cpp", "platform/files.h", nullptr},
      {"tools/a.cpp", "platform/exit.h", nullptr},
      {"game/a.cpp", "platform/screen.h", "not a runtime service"},
      {"oneliners/a.cpp", "platform/keyboard.h", "not a runtime service"},
      {"tools/lib/a.cpp", "platform/terminal_modes.h", "not a runtime service"},
      {"game/a.cpp", "door/console/output_channel.h", nullptr},
      {"door/texts/a.cpp", "tests/support/test_env.h", "outside the layers"},
      {"door/texts/a.cpp", "<vector>", nullptr},
      {"shell/a.cpp", "util/text_helpers.h", "in no layer"},
      {"game/a.cpp", "bixo/door/console/output_channel.h", nullptr},
      {"game/a.cpp", "bixo/platform/files.h", nullptr},
      {"game/a.cpp", "bixo/bixo.h", nullptr},
      {"door/console/a.cpp", "bixo/door/core/ra_records.h", nullptr},
      {"include/bixo/door/core/a.h", "bixo/door/session/door_log.h", "upwards"},
      {"include/bixo/door/core/a.h", "bixo/util/text_helpers.h", nullptr},
      {"include/bixo/bixo.h", "bixo/door/session/door_log.h", nullptr},
      {"door/session/a.cpp", "bixo/bixo.h", "upwards"},
      {"util/a.cpp", "bixo/door/core/ra_records.h", "util/ is pure"},
      {"include/other.h", "util/text_helpers.h", "in no layer"},
  };
  for (const Case& c : cases) {
    testenv::TempDir tree("bixo-layers-");
    fs::path file = fs::path(tree.path) / c.file;
    fs::create_directories(file.parent_path());
    std::string include = c.include[0] == '<' ? c.include : "\"" + std::string(c.include) + "\"";
    std::ofstream(file) << "// a file\n#include " << include << "\n";
    fs::create_directories(fs::path(tree.path) / "tests/door");
    std::ofstream(fs::path(tree.path) / "tests/door/t.cpp") << "#include \"game/a.h\"\n";
    std::vector<std::string> got = LayeringBreaches(tree.path);
    if (!c.breach) {
      EXPECT_TRUE(got.empty()) << c.file << " -> " << c.include << ":\n" << Joined(got);
    } else {
      ASSERT_EQ(got.size(), 1u) << c.file << " -> " << c.include << ":\n" << Joined(got);
      EXPECT_NE(got[0].find(c.breach), std::string::npos) << got[0];
      if (std::string_view(c.breach) != "in no layer") {
        EXPECT_EQ(got[0].rfind(std::string(c.file) + ":2: ", 0), 0u) << got[0];
      }
    }
  }
}

}  // namespace
