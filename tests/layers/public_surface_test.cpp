// The public headers (include/bixo/, installed whole with the kit) hold what a door uses and
// nothing of the library's inside: no test hook, no internal entry point, no DOS leftover, no
// reset, and no mutable state: a door reads and sets what it needs through functions. Read from the headers'
// text, comments left out, so a name that moves back into one of them fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Header {
  std::string path;  // from include/
  std::string code;  // without comments
};

std::vector<Header> PublicHeaders() {
  std::vector<Header> out;
  const fs::path root = fs::path(BIXO_SOURCE_DIR) / "include";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    Header h{fs::relative(e.path(), root).generic_string(), ""};
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) h.code += line.substr(0, line.find("//")) + "\n";
    out.push_back(h);
  }
  return out;
}

// The names that belong to the library and its tests alone.
const char* const kInternalNames[] = {
    // test hooks
    "UseFakeClock", "AdvanceFakeClock", "AdvanceFakeClockMs", "UseRealClock", "FakeClockActive",
    "SetTerminateHook", "SetProgramArguments", "BuildStatusPage", "ReportsBelowScreen",
    // internal entry points
    "TakeRemoteKey", "OutputUnit", "DetectBbs", "DoorExitHandler", "OpenRemoteLink",
    "DelayDueMs", "EndThroughCrash", "InitDoorLibrary", "InstallEndOfProgram", "PushKeys",
    "InstallDoorOutput", "RemoveDoorOutput", "ExpandTextCode", "SetOwnLogFile",
    "SetLogToSysopOnly", "ReleaseTimeSlice",
    // state structs and their parts
    "KeyInputState", "KeyRing", "OutputState", "DelayState", "LibraryState", "TextCodeState",
    "CodeCollection", "FileDisplayState", "ScreenControlState", "PreviousExitProc",
    "UseTerminal", "ExitState", "RaFilesState", "LineInputState",
    // DOS leftovers
    "DetectMultitasker", "MultitaskerPresent", "VideoSegment",
};

TEST(PublicSurface, NoInstalledHeaderDeclaresAnInternalName) {
  const std::regex reset("\\b(Reset[A-Z]\\w*)\\s*\\(");
  const std::regex externVariable("\\bextern\\s+[^;(]*?\\b(\\w+)\\s*;");
  std::vector<std::string> found;
  for (const Header& h : PublicHeaders()) {
    for (const char* name : kInternalNames)
      if (std::regex_search(h.code, std::regex(std::string("\\b") + name + "\\b")))
        found.push_back(h.path + ": " + name);
    // A reset is for tests between cases; a door has the one end of the program.
    for (std::sregex_iterator it(h.code.begin(), h.code.end(), reset), end; it != end; ++it)
      found.push_back(h.path + ": " + (*it)[1].str());
    for (std::sregex_iterator it(h.code.begin(), h.code.end(), externVariable), end; it != end;
         ++it)
      found.push_back(h.path + ": extern " + (*it)[1].str());
  }
  std::string all;
  for (const std::string& f : found) all += f + "\n";
  EXPECT_EQ(all, "");
}

}  // namespace
