// Every module's state is on the one list (platform/module_state.h), and the library's reset
// goes through it. The first test reads this program's own symbol table, in which every object
// of every layer is linked, and every object of the game: each variable of bixo::platform::,
// bixo::door:: or game:: must lie in a state on the
// list (or be one of the list's entries, or a timer of the wait's table); the read-only ones (constant tables, also those the
// loader fills in) are left out.
#include "platform/module_state.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "door/core/library_state_internal.h"
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "door/session/library_hooks.h"
#include "platform/screen.h"
#include "platform/wait.h"

namespace {

struct Range {
  uintptr_t from, to;
  bool Holds(uintptr_t a) const { return a >= from && a < to; }
};

// The program file's load address and its read-only-after-relocation ranges.
struct ProgramImage {
  uintptr_t base = 0;
  std::vector<Range> readOnly;
};

int TakeImage(dl_phdr_info* info, size_t, void* data) {
  auto* image = static_cast<ProgramImage*>(data);
  if (info->dlpi_name && info->dlpi_name[0]) return 0;  // the program itself has no name here
  image->base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_GNU_RELRO)
      image->readOnly.push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
  }
  return 1;
}

struct Variable {
  uintptr_t at;
  std::string name;
};

// The data symbols of the library's namespaces in this program, at their addresses in memory.
std::vector<Variable> LibraryVariables(const ProgramImage& image) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string command = std::string(BIXO_NM) + " -C --defined-only '" + std::string(exe, size_t(n)) + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::vector<Variable> out;
  if (!p) return out;
  char line[4096];
  while (fgets(line, sizeof line, p.get())) {
    std::istringstream in(line);
    std::string address, type, name;
    in >> address >> type;
    std::getline(in, name);
    if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (type.size() != 1 || std::string("bBdDuVv").find(type[0]) == std::string::npos) continue;
    if (name.rfind("bixo::platform::", 0) != 0 && name.rfind("bixo::door::", 0) != 0 &&
        name.rfind("game::", 0) != 0)
      continue;
    if (name.find("guard variable") != std::string::npos) continue;  // the compiler's, for statics
    out.push_back({image.base + std::stoull(address, nullptr, 16), name});
  }
  return out;
}

TEST(ModuleStates, EveryVariableOfTheLibraryIsOnTheList) {
  ProgramImage image;
  dl_iterate_phdr(TakeImage, &image);
  ASSERT_NE(image.base, 0u);
  std::vector<Range> listed;
  int entries = 0;
  for (const bixo::platform::ModuleState* m = bixo::platform::FirstModuleState(); m; m = m->next, ++entries) {
    const auto at = reinterpret_cast<uintptr_t>(m->at), self = reinterpret_cast<uintptr_t>(m);
    listed.push_back({at, at + m->size});
    listed.push_back({self, self + sizeof *m});
  }
  // The timers of the wait's table are wiring of the program, not state.
  for (const bixo::platform::Timer* t = bixo::platform::FirstTimer(); t; t = t->next) {
    const auto self = reinterpret_cast<uintptr_t>(t);
    listed.push_back({self, self + sizeof *t});
  }
  const std::vector<Variable> variables = LibraryVariables(image);
  ASSERT_FALSE(variables.empty()) << "no symbols read with " << BIXO_NM;
  std::string missing;
  for (const Variable& v : variables) {
    bool readOnly = false, found = false;
    for (const Range& r : image.readOnly) readOnly = readOnly || r.Holds(v.at);
    for (const Range& r : listed) found = found || r.Holds(v.at);
    if (!readOnly && !found) missing += "  " + v.name + "\n";
  }
  EXPECT_EQ(missing, "") << "module state that is on no list (declare it with BIXO_STATE, "
                            "BIXO_STATE_RESET or BIXO_PROCESS_STATE):\n"
                         << missing;
  EXPECT_GT(entries, 30);
}

// Each timer is in the wait's table once, by its owner: none is added again by whoever wires the
// library, and an idle program has none due.
TEST(ModuleStates, EveryTimerOnceAndNoneDueWhileIdle) {
  bixo::door::session::ResetDoorLibrary();
  std::vector<std::string> names;
  for (const bixo::platform::Timer* t = bixo::platform::FirstTimer(); t; t = t->next) {
    EXPECT_EQ(std::count(names.begin(), names.end(), t->name), 0) << t->name;
    names.push_back(t->name);
    EXPECT_EQ(t->due(), bixo::platform::kNotDue) << t->name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DelayDue", "EscHold", "GuardDue", "IdleSend", "LineDue"}));
}

// The one reset of the library puts the platform back too: the end of the program, the
// screen, the waits, and the door's own state.
TEST(ModuleStates, ResetDoorLibraryResetsThePlatformToo) {
  bixo::door::session::ResetDoorLibrary();
  bixo::platform::exitState.ExitCode = 7;
  bixo::platform::exitState.ending = true;
  bixo::platform::screen.TextAttr = 0x1E;
  bixo::platform::WatchFd(42);
  bixo::door::core::Lib.NodeNumber = 9;
  bixo::door::session::ResetDoorLibrary();
  EXPECT_EQ(bixo::platform::exitState.ExitCode, 0);
  EXPECT_FALSE(bixo::platform::exitState.ending);
  EXPECT_EQ(bixo::platform::screen.TextAttr, bixo::platform::ScreenState{}.TextAttr);
  EXPECT_FALSE(bixo::platform::FdWatched(42));
  EXPECT_EQ(bixo::door::core::Lib.NodeNumber, bixo::door::core::LibraryState{}.NodeNumber);
}

}  // namespace
