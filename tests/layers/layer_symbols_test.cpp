// The layering of the library, read from its object files: no object of a layer may refer to a
// symbol that only a higher layer defines, and util/ refers to none of another layer. An include
// can be dodged with a declaration of one's own (or a relative path); a symbol cannot. Each
// layer is its own archive (libbixo_platform.a ... libbixo_door_session.a), read with nm.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The library's layers from the bottom up, as folders of the tree.
const std::vector<std::string> kLayerFolders = {"platform",     "util",       "door/core",
                                                "door/link",    "door/console", "door/texts",
                                                "door/sysop",   "door/session",
                                                "door/interbbs"};
constexpr size_t kUtil = 1;

// The archive of a layer in the build: door/core -> DIR/libbixo_door_core.a.
std::string ArchiveOf(const std::string& dir, std::string folder) {
  std::replace(folder.begin(), folder.end(), '/', '_');
  return dir + "/libbixo_" + folder + ".a";
}

// What a program prints on its standard output (the program and its arguments are ours).
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
  return out;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Demangled(const std::string& name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                           std::free);
  return status == 0 && d ? d.get() : name;
}

// One symbol of an object file: what it is called, and whether the object defines it or
// refers to it.
struct Symbol {
  std::string object;  // the archive member, "carrier.cpp.o"
  std::string name;    // mangled
  bool defined;
};

// Every global symbol of an archive's objects, from `nm -A --format=posix`, whose lines read
// "ARCHIVE[MEMBER]: NAME TYPE [VALUE SIZE]". Lower-case types but u are local to their object.
std::vector<Symbol> SymbolsOf(const std::string& archive) {
  std::vector<Symbol> out;
  std::istringstream lines(Output(std::string(BIXO_NM) + " -A --format=posix " + Quoted(archive) +
                                  " 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    size_t open = line.rfind('[', line.find("]: "));
    size_t close = line.find("]: ");
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 3));
    std::string name, type;
    if (!(rest >> name >> type) || type.size() != 1) continue;
    char t = type[0];
    bool undefined = t == 'U' || t == 'w' || t == 'v';  // weak references count as references
    bool global = (t >= 'A' && t <= 'Z') || t == 'u' || undefined;
    if (!global) continue;
    out.push_back({line.substr(open + 1, close - open - 1), name, !undefined});
  }
  return out;
}

// The source file an object came from: the layer's folder and the member's name without ".o",
// found under source when it lies deeper in the folder.
std::string SourceOf(const std::string& source, const std::string& folder, std::string object) {
  if (object.size() > 2 && object.substr(object.size() - 2) == ".o") object.resize(object.size() - 2);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(fs::path(source) / folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().filename() == object)
      return fs::relative(it->path(), source).generic_string();
  return folder + "/" + object;
}

// Every breach of the layering in the archives (one per layer, bottom up), one line each:
// "door/link/carrier.cpp: refers to bixo::door::session::DoorStart(), defined in door/session".
std::vector<std::string> SymbolBreaches(const std::vector<std::string>& archives,
                                        const std::string& source) {
  std::vector<std::vector<Symbol>> symbols;
  std::map<std::string, size_t> lowest;  // symbol -> the lowest layer that defines it
  for (size_t i = 0; i < archives.size(); ++i) {
    symbols.push_back(SymbolsOf(archives[i]));
    for (const Symbol& s : symbols.back())
      if (s.defined && !lowest.count(s.name)) lowest[s.name] = i;
  }
  std::set<std::string> out;
  for (size_t i = 0; i < symbols.size(); ++i) {
    for (const Symbol& s : symbols[i]) {
      auto at = lowest.find(s.name);
      if (s.defined || at == lowest.end()) continue;  // the C library's, or the compiler's
      size_t to = at->second;
      if (to > i || (i == kUtil && to != kUtil))
        out.insert(SourceOf(source, kLayerFolders[i], s.object) + ": " +
                   (to > i ? "refers to " : "util/ is pure and refers to ") + Demangled(s.name) +
                   ", defined in " + kLayerFolders[to]);
    }
  }
  return {out.begin(), out.end()};
}

std::vector<std::string> BuiltArchives(const std::string& dir) {
  std::vector<std::string> out;
  for (const std::string& f : kLayerFolders) out.push_back(ArchiveOf(dir, f));
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(LayerSymbols, NoObjectReachesAHigherLayer) {
  std::vector<std::string> archives = BuiltArchives(BIXO_ARCHIVE_DIR);
  for (const std::string& a : archives) {
    ASSERT_TRUE(fs::exists(a)) << a;
    ASSERT_FALSE(SymbolsOf(a).empty()) << "nm reads nothing of " << a;
  }
  std::vector<std::string> breaches = SymbolBreaches(archives, BIXO_SOURCE_DIR);
  EXPECT_TRUE(breaches.empty()) << Joined(breaches);
}

// A real file of a layer with a call of its own declaring added, compiled and put in place of
// its object in a copy of the layer's archive: the check names the file and the symbol.
TEST(LayerSymbols, ADeclaredCallUpIsFound) {
  struct Case {
    const char* file;    // a file of the tree, copied
    const char* addition;
    const char* breach;  // expected line
  } cases[] = {
      {"door/link/carrier.cpp",
       "namespace bixo::door::session { void DoorStart(); }\n"
       "namespace bixo::door::link { void StartFromTheLine() { bixo::door::session::DoorStart(); } }\n",
       "door/link/carrier.cpp: refers to bixo::door::session::DoorStart(), defined in door/session"},
      {"util/text_helpers.cpp",
       "namespace bixo::platform { void InstallEndOfProgram(); }\n"
       "void StartHere() { bixo::platform::InstallEndOfProgram(); }\n",
       "util/text_helpers.cpp: util/ is pure and refers to bixo::platform::InstallEndOfProgram(), "
       "defined in platform"},
      {"door/core/clock_text.cpp", "namespace bixo::door::core { void Nothing() {} }\n", nullptr},
  };
  const std::string src = BIXO_SOURCE_DIR;
  for (const Case& c : cases) {
    testenv::TempDir tmp("bixo-symbols-");
    // The file as it is (its own includes found beside it), then the addition.
    fs::path copy = fs::path(tmp.path) / "copy.cpp";
    std::ofstream(copy) << "#include \"" << src << "/" << c.file << "\"\n" << c.addition;
    std::string object = tmp.path + fs::path(c.file).filename().string() + ".o";
    std::string compile = std::string(BIXO_CXX) + " -std=c++20 -I" + Quoted(src + "/include") +
                          " -I" + Quoted(src) + " -c " + Quoted(copy.string()) + " -o " +
                          Quoted(object) + " 2>&1";
    ASSERT_EQ(Output(compile), "") << compile;
    ASSERT_TRUE(fs::exists(object)) << compile;

    std::vector<std::string> archives = BuiltArchives(BIXO_ARCHIVE_DIR);
    std::string folder = fs::path(c.file).parent_path().generic_string();
    size_t layer = std::find(kLayerFolders.begin(), kLayerFolders.end(), folder) - kLayerFolders.begin();
    ASSERT_LT(layer, kLayerFolders.size()) << c.file;
    std::string archive = tmp.path + fs::path(archives[layer]).filename().string();
    fs::copy_file(archives[layer], archive);
    // ar r replaces the member of the same name.
    ASSERT_EQ(Output(std::string(BIXO_AR) + " r " + Quoted(archive) + " " + Quoted(object) + " 2>&1"), "");
    archives[layer] = archive;

    std::vector<std::string> got = SymbolBreaches(archives, src);
    if (!c.breach) {
      EXPECT_TRUE(got.empty()) << c.file << ":\n" << Joined(got);
    } else {
      EXPECT_EQ(Joined(got), std::string(c.breach) + "\n") << c.file;
    }
  }
}

}  // namespace
