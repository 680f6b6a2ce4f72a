// The doors of the tree build on the public headers alone, read from their object files: every
// symbol that an object of game/ or oneliners/ takes from the library must be one that the
// installed headers declare. An include of an internal header is the include check's; this one
// catches the declaration a door writes by hand, which no include shows.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The doors' archives in the build: everything of the door's folder but main.cpp.
const char* const kDoorArchives[] = {"libraptoets_game.a", "liboneliners_door.a"};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// What a program prints on its standard output (the program and its arguments are ours).
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
  return out;
}

// The lines of nm's demangled output for an archive or object: "OBJECT: SYMBOL" per symbol.
std::vector<std::pair<std::string, std::string>> Symbols(const std::string& file,
                                                         const std::string& which) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(Output(std::string(BIXO_NM) + " -C -A " + which + " " + Quoted(file) +
                               " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    // "archive.a:member.o:                 U name" or "... 0000 T name"
    size_t colon = line.rfind(".o:");
    if (colon == std::string::npos) continue;
    std::string object = line.substr(0, colon + 2);
    object = fs::path(object.substr(object.rfind(':') + 1)).filename().string();
    std::string rest = line.substr(colon + 3);
    size_t type = rest.find_first_not_of(" 0123456789abcdef");
    if (type == std::string::npos || type + 2 > rest.size()) continue;
    out.emplace_back(object, rest.substr(type + 2));
  }
  return out;
}

// The text of every public header, comments left out.
std::string PublicHeaderText() {
  std::string text;
  for (const auto& e : fs::recursive_directory_iterator(std::string(BIXO_SOURCE_DIR) + "/include")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) {
      size_t c = line.find("//");
      text += line.substr(0, c) + "\n";
    }
  }
  return text;
}

// The unqualified name of a demangled bixo:: function or variable ("bixo::a::F(int)" -> "F"),
// with whether it is a function; empty for what is no plain name (an operator, a type's
// member, a template's instance).
std::pair<std::string, bool> PlainName(const std::string& symbol) {
  size_t paren = symbol.find('(');
  const std::regex abiTag("\\[abi:\\w+\\]");
  std::string qualified = std::regex_replace(symbol.substr(0, paren), abiTag, "");
  if (qualified.find('<') != std::string::npos) return {"", false};
  std::string name = qualified.substr(qualified.rfind("::") + 2);
  if (name.rfind("operator", 0) == 0) return {"", false};
  return {name, paren != std::string::npos};
}

// "OBJECT: refers to SYMBOL, which no public header declares" for each such reference of the
// door archives to what the library archives define.
std::vector<std::string> Breaches(const std::vector<std::string>& doors,
                                  const std::vector<std::string>& library) {
  std::set<std::string> defined;
  for (const std::string& a : library)
    for (const auto& [object, symbol] : Symbols(a, "--defined-only"))
      if (symbol.rfind("bixo::", 0) == 0) defined.insert(symbol);
  const std::string headers = PublicHeaderText();
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& d : doors) {
    for (const auto& [object, symbol] : Symbols(d, "-u")) {
      if (!defined.count(symbol) || !seen.insert(object + symbol).second) continue;
      const auto [name, function] = PlainName(symbol);
      if (name.empty()) continue;
      const std::regex declared(function ? "\\b" + name + "\\s*\\("
                                         : "extern\\s+[^;]*\\b" + name + "\\s*;");
      if (!std::regex_search(headers, declared))
        out.push_back(object + ": refers to " + symbol + ", which no public header declares");
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

std::vector<std::string> LibraryArchives() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(BIXO_ARCHIVE_DIR)) {
    const std::string name = e.path().filename();
    if (name.rfind("libbixo_", 0) == 0 && name != "libbixo_tools.a") out.push_back(e.path());
  }
  return out;
}

TEST(DoorSymbols, TheDoorsTakeOnlyWhatThePublicHeadersDeclare) {
  std::vector<std::string> doors;
  for (const char* a : kDoorArchives) {
    doors.push_back(std::string(BIXO_ARCHIVE_DIR) + "/" + a);
    ASSERT_TRUE(fs::exists(doors.back())) << doors.back();
  }
  const std::vector<std::string> library = LibraryArchives();
  ASSERT_FALSE(library.empty());
  const std::vector<std::string> breaches = Breaches(doors, library);
  EXPECT_TRUE(breaches.empty()) << Joined(breaches);
}

// A file of game/ with a declaration of its own of an internal call, compiled beside the
// door's archive: the check names the object and the symbol. A call of a public function
// declared the same way passes, so the check is about what is declared, not how.
TEST(DoorSymbols, AForwardDeclaredInternalCallFromTheGameIsFound) {
  struct Case {
    const char* name;
    const char* addition;
    const char* breach;  // the expected line, null for none
  } cases[] = {
      {"Internal",
       "namespace bixo::door::console { void TakeRemoteKey(); }\n"
       "void PlantedCall() { bixo::door::console::TakeRemoteKey(); }\n",
       "planted.o: refers to bixo::door::console::TakeRemoteKey(), which no public header "
       "declares"},
      {"InternalState",
       "namespace bixo::door::console { struct KeyInputState; extern KeyInputState keys; }\n"
       "void* PlantedRead() { return &bixo::door::console::keys; }\n",
       "planted.o: refers to bixo::door::console::keys, which no public header declares"},
      {"Public",
       "namespace bixo::door::console { void FlushKeys(); }\n"
       "void PlantedCall() { bixo::door::console::FlushKeys(); }\n",
       nullptr},
  };
  const std::string src = BIXO_SOURCE_DIR;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir tmp("bixo-door-symbols-");
    const std::string copy = tmp.path + "planted.cpp";
    std::ofstream(copy) << "#include \"" << src << "/game/league.cpp\"\n" << c.addition;
    const std::string object = tmp.path + "planted.o";
    const std::string compile = std::string(BIXO_CXX) + " -std=c++20 -I" + Quoted(src + "/include") +
                                " -I" + Quoted(src) + " -c " + Quoted(copy) + " -o " +
                                Quoted(object) + " 2>&1";
    ASSERT_EQ(Output(compile), "") << compile;
    const std::vector<std::string> got = Breaches({object}, LibraryArchives());
    EXPECT_EQ(Joined(got), c.breach ? std::string(c.breach) + "\n" : "");
  }
}

}  // namespace
