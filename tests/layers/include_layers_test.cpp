// The layering of the tree, read from the #include lines of every source file. Each folder is
// a layer and may include only its own files and those of the layers beneath it; util/
// includes nothing but itself. A public header (include/bixo/LAYER/...) belongs to its layer and
// includes only public headers; the umbrella and the version header sit above the library's
// layers. The doors (game/, oneliners/, examples/) take only public headers of the library; the
// tools take internal ones too, but of platform/ only its public runtime services. A relative
// include counts where it lands. A file in a folder the table does not place, an include of
// tests/ or bench/ from the tree, or one that leaves the tree fails as well. Lower layers reach
// up only through hooks the upper ones install, which needs no include.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tree_paths.h"

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up; the programs share the top rank and use none of each other.
struct Layer {
  std::string_view folder;
  int rank;
};
constexpr Layer kLayers[] = {
    {"platform", 0},     {"util", 1},       {"door/core", 2},  {"door/link", 3},
    {"door/console", 4}, {"door/texts", 5}, {"door/sysop", 6}, {"door/session", 7},
    {"door/interbbs", 8}, {"bixo", 9},      {"game", 10},      {"oneliners", 10},
    {"examples", 10},    {"tools", 10},
};
constexpr int kProgramRank = 10;
constexpr std::string_view kPublic = "include/bixo/";

// Folders of the tree that hold no layer and that no layer may include. Build trees (any
// folder with a CMakeCache.txt, and build*/ at the top, as .gitignore has them: build-deb/
// holds a copy of the tree for the Debian packages) and hidden folders are not read either.
constexpr std::string_view kOutside[] = {"tests", "bench", "demo"};

// The source files read: every kind a C or C++ compiler takes or includes.
constexpr std::string_view kSourceExtensions[] = {".cpp", ".cc", ".cxx", ".c",   ".h",
                                                  ".hh",  ".hpp", ".hxx", ".inl", ".ipp"};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Whether a folder (rel: its path in the tree) is a build's, not the tree's.
bool IsBuildFolder(const fs::path& dir, std::string_view rel) {
  return fs::exists(dir / "CMakeCache.txt") ||
         (StartsWith(rel, "build") && rel.find('/') == std::string_view::npos);
}

// The layer whose folder holds path (relative, with '/'), or nullptr.
const Layer* FolderLayer(std::string_view path) {
  const Layer* best = nullptr;
  for (const Layer& l : kLayers) {
    if (path.size() > l.folder.size() && StartsWith(path, l.folder) &&
        path[l.folder.size()] == '/' && (!best || l.folder.size() > best->folder.size()))
      best = &l;
  }
  return best;
}

// The layer of a path of the tree: include/bixo/door/core/x.h is door/core's, include/bixo/bixo.h
// the umbrella's ("bixo"); nullptr for none.
const Layer* LayerOf(std::string_view path) {
  if (StartsWith(path, kPublic)) {
    std::string_view rest = path.substr(kPublic.size());
    if (const Layer* l = FolderLayer(rest)) return l;
    return FolderLayer(path.substr(kPublic.size() - 5));  // "bixo/..."
  }
  return FolderLayer(path);
}

bool IsPublic(std::string_view path) { return StartsWith(path, kPublic); }

// Whether a path lies in a folder outside the layers (tests/, bench/, ...).
bool IsOutside(std::string_view path) {
  for (std::string_view o : kOutside)
    if (path.size() > o.size() && StartsWith(path, o) && path[o.size()] == '/') return true;
  return false;
}

bool IsDoor(const Layer& l) {
  return l.rank == kProgramRank && l.folder != "tools";
}

// Where an include of file (relative to root) lands in the tree, as the compiler finds it: a
// quoted name beside the including file first (always, when it starts with . or ..), else
// from the top of the tree, and <bixo/...> in include/. Empty when it leaves the tree.
std::string Resolved(const fs::path& root, const std::string& file, const std::string& name,
                     bool quoted) {
  if (quoted) {
    std::string beside = (fs::path(file).parent_path() / name).lexically_normal().generic_string();
    if (StartsWith(name, "./") || StartsWith(name, "../") || fs::exists(root / beside))
      return StartsWith(beside, "../") || beside == ".." ? "" : beside;
  }
  if (StartsWith(name, "bixo/")) return "include/" + name;
  return name;
}

// Why an include of target (where it lands, written as name) from file (in layer from) breaks
// the layering; nullopt if it does not.
std::optional<std::string> Breach(const Layer& from, const std::string& file,
                                  const std::string& target, const std::string& name) {
  if (target.empty()) return "includes " + name + ", which leaves the tree";
  if (IsOutside(target)) return "includes " + target + ", which is outside the layers";
  const Layer* to = LayerOf(target);
  if (!to) return std::nullopt;  // a system or library header
  if (IsPublic(file) && !IsPublic(target))
    return "a public header includes " + target + ", which is not public";
  if (to->folder == from.folder) return std::nullopt;
  if (from.folder == "util") return "util/ is pure and includes " + target;
  if (to->rank >= from.rank)
    return std::string(to->rank == from.rank ? "sideways" : "upwards") + " to " + target;
  if (IsDoor(from) && !IsPublic(target))
    return "a door includes " + target + ", which is not a public header of the library";
  if (from.rank == kProgramRank && to->folder == "platform" && !IsPublic(target))
    return "a program takes " + target + " from platform/, which is not a runtime service";
  return std::nullopt;
}

// Every breach of the layering under root, one line each: "file:line: why".
std::vector<std::string> LayeringBreaches(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_directory()) {
      if (IsOutside(rel + "/") || it->path().filename().string()[0] == '.' ||
          IsBuildFolder(it->path(), rel))
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (std::find(std::begin(kSourceExtensions), std::end(kSourceExtensions), ext) ==
        std::end(kSourceExtensions))
      continue;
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
      std::string name = m[2].str();
      std::string target = Resolved(root, rel, name, m[1].str() == "\"");
      if (auto why = Breach(*from, rel, target, name))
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
  const std::string source = testenv::SourceDir();
  ASSERT_TRUE(fs::exists(fs::path(source) / "door")) << source;
  std::vector<std::string> breaches = LayeringBreaches(source);
  EXPECT_TRUE(breaches.empty()) << Joined(breaches);
}

// <bixo/bixo.h> is the whole public surface: it includes every public header there is.
TEST(IncludeLayers, TheUmbrellaIncludesEveryPublicHeader) {
  const fs::path pub = fs::path(testenv::SourceDir()) / "include/bixo";
  std::ifstream in(pub / "bixo.h");
  std::string umbrella((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(umbrella.empty());
  int headers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(pub)) {
    std::string rel = fs::relative(entry.path(), pub).generic_string();
    if (!entry.is_regular_file() || rel == "bixo.h") continue;
    ++headers;
    EXPECT_NE(umbrella.find("#include <bixo/" + rel + ">"), std::string::npos) << rel;
  }
  EXPECT_GT(headers, 0);
}

// One file with one include in a small tree of its own: flagged or not, and why. An include
// in quotes is written bare, one in angle brackets with them; `beside` is made as well.
TEST(IncludeLayers, EachRuleOnAFixtureTree) {
  struct Case {
    const char* file;
    const char* include;
    const char* breach;  // a part of the message, nullptr: allowed
    const char* beside = nullptr;  // a file of the fixture tree for the include to find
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
      {"examples/hello/main.cpp", "oneliners/wall.h", "sideways"},
      {"util/a.cpp", "platform/clock.h", "util/ is pure"},
      {"util/a.cpp", "util/text_helpers.h", nullptr},
      {"util/a.cpp", "bixo/door/core/ra_records.h", "util/ is pure"},
      {"door/texts/a.cpp", "tests/support/test_env.h", "outside the layers"},
      {"door/texts/a.cpp", "<vector>", nullptr},
      {"shell/a.cpp", "util/text_helpers.h", "in no layer"},
      {"include/other.h", "util/text_helpers.h", "in no layer"},
      // The public headers: in their layer, and including public ones only.
      {"door/console/a.cpp", "<bixo/door/core/ra_records.h>", nullptr},
      {"door/console/a.cpp", "bixo/door/session/door_log.h", "upwards to include/bixo/door/session/"},
      {"include/bixo/door/core/a.h", "bixo/door/session/door_log.h", "upwards"},
      {"include/bixo/door/core/a.h", "<bixo/util/text_helpers.h>", nullptr},
      {"include/bixo/door/console/a.h", "door/console/terminal_stages.h", "which is not public"},
      {"include/bixo/door/console/a.h", "door/core/ra_paths.h", "which is not public"},
      {"include/bixo/bixo.h", "<bixo/door/session/door_log.h>", nullptr},
      {"door/session/a.cpp", "<bixo/bixo.h>", "upwards"},
      // The doors take the public headers only; the tools internal ones as well.
      {"game/a.cpp", "<bixo/door/console/output_channel.h>", nullptr},
      {"game/a.cpp", "<bixo/platform/files.h>", nullptr},
      {"examples/hello/main.cpp", "<bixo/bixo.h>", nullptr},
      {"game/a.cpp", "door/console/output_channel.h", "not a public header"},
      {"game/a.cpp", "platform/screen.h", "not a public header"},
      {"oneliners/a.cpp", "<door/session/drop_files.h>", "not a public header"},
      {"examples/hello/main.cpp", "door/link/line.h", "not a public header"},
      {"tools/a.cpp", "door/session/node_files.h", nullptr},
      {"tools/a.cpp", "<bixo/platform/exit.h>", nullptr},
      {"tools/lib/a.cpp", "platform/terminal_modes.h", "not a runtime service"},
      // Relative includes count where they land.
      {"door/link/a.cpp", "../console/terminal_stages.h", "upwards to door/console/terminal_stages.h"},
      {"door/link/a.cpp", "./../session/x.h", "upwards to door/session/x.h"},
      {"door/session/a.cpp", "../link/line.h", nullptr},
      {"door/link/a.cpp", "../../include/bixo/door/session/door_log.h",
       "upwards to include/bixo/door/session/door_log.h"},
      {"include/bixo/door/core/a.h", "../session/door_log.h", "upwards to include/bixo/door/session/"},
      {"include/bixo/door/console/a.h", "../../../../door/console/terminal_stages.h", "not public"},
      {"game/a.cpp", "../door/link/line.h", "not a public header"},
      {"game/a.cpp", "../../elsewhere.h", "leaves the tree"},
      {"door/link/a.cpp", "b.h", nullptr, "door/link/b.h"},
      {"door/link/sub/a.cpp", "../b.h", nullptr, "door/link/b.h"},
      {"game/a.cpp", "door/session/b.h", "not a public header", "door/session/b.h"},
      // Every kind of source file is read.
      {"door/link/a.hpp", "../console/b.h", "upwards"},
      {"door/link/a.cc", "../console/b.h", "upwards"},
      {"door/link/a.inl", "../console/b.h", "upwards"},
      {"door/link/a.hh", "../console/b.h", "upwards"},
      {"door/link/a.c", "../console/b.h", "upwards"},
  };
  for (const Case& c : cases) {
    testenv::TempDir tree("bixo-layers-");
    fs::path file = fs::path(tree.path) / c.file;
    fs::create_directories(file.parent_path());
    std::string include = c.include[0] == '<' ? c.include : "\"" + std::string(c.include) + "\"";
    std::ofstream(file) << "// a file\n#include " << include << "\n";
    if (c.beside) {
      fs::create_directories((fs::path(tree.path) / c.beside).parent_path());
      std::ofstream(fs::path(tree.path) / c.beside) << "#pragma once\n";
    }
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

// A copy of the tree with one include added to one of its real files: the check names that
// file, its line and where the include lands, and nothing else.
TEST(IncludeLayers, ACopyOfTheTreeWithOneIncludeUp) {
  struct Case {
    const char* file;
    const char* include;
    const char* breach;
  } cases[] = {
      {"door/link/carrier.cpp", "\"../console/terminal_stages.h\"",
       "upwards to door/console/terminal_stages.h"},
      {"include/bixo/door/core/ra_records.h", "\"../session/door_log.h\"",
       "upwards to include/bixo/door/session/door_log.h"},
      {"oneliners/wall.cpp", "\"door/session/drop_files.h\"",
       "a door includes door/session/drop_files.h, which is not a public header of the library"},
  };
  const fs::path source = testenv::SourceDir();
  for (const Case& c : cases) {
    testenv::TempDir tmp("bixo-layers-copy-");
    const fs::path copy = fs::path(tmp.path) / "tree";
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(source)) {
      std::string name = entry.path().filename().string();
      if (!entry.is_directory() || name[0] == '.' || IsOutside(name + "/") ||
          IsBuildFolder(entry.path(), name))
        continue;
      fs::copy(entry.path(), copy / name, fs::copy_options::recursive);
    }
    int lines = 0;
    {
      std::ifstream in(copy / c.file);
      for (std::string l; std::getline(in, l);) ++lines;
    }
    std::ofstream(copy / c.file, std::ios::app) << "#include " << c.include << "\n";
    std::vector<std::string> got = LayeringBreaches(copy);
    EXPECT_EQ(Joined(got), std::string(c.file) + ":" + std::to_string(lines + 1) + ": " + c.breach + "\n");
  }
}

}  // namespace
