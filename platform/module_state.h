#pragma once
// The one list of the library's module-level state. Every module of platform/ and door/ keeps
// its state in one place (a struct, a buffer) and declares it right below its definition with
// one of the macros here; that joins the list at static initialisation, with how it is set back:
//
//   KeyInputState keys;
//   BIXO_STATE(keys);                      // reset: keys = KeyInputState{}
//   BIXO_STATE_RESET(line, ResetLineNow);  // reset by a function of its own (closes the line)
//   BIXO_PROCESS_STATE(altStack);          // belongs to the process: never reset (say why)
//
// ResetModuleStates puts every session state back as the program started (the tests' reset of
// the whole library, door::session::ResetDoorLibrary, calls it). A reset touches its own state
// only, so the order does not matter. tests/layers/state_registry_test.cpp reads the test
// program's symbol table and fails on any variable of platform:: or door:: that is not on the
// list, so a module cannot be left out.
#include <cstddef>
#include <type_traits>

namespace bixo::platform {

// One module's state: where it lies, and how it goes back to its start (nullptr: kept for the
// life of the process). Joins the list when constructed.
struct ModuleState {
  ModuleState(const char* name, const void* at, size_t size, void (*reset)());
  const char* name;
  const void* at;
  size_t size;
  void (*reset)();
  const ModuleState* next;
};

// Resets every state on the list that has a reset.
void ResetModuleStates();
// The first entry of the list (each entry's next is the one after).
const ModuleState* FirstModuleState();

}  // namespace bixo::platform

#define BIXO_STATE_RESET(var, resetFn) \
  ::bixo::platform::ModuleState var##State_ { #var, &(var), sizeof(var), resetFn }
#define BIXO_STATE(var) \
  BIXO_STATE_RESET(var, [] { var = std::remove_cvref_t<decltype(var)>{}; })
#define BIXO_PROCESS_STATE(var) BIXO_STATE_RESET(var, nullptr)
