#pragma once
// A door's own state on the library's one list: a door declares each of its module-level
// variables right below its definition, and the library's one reset (the tests' reset between
// cases) puts it back with everything of the library's. A door keeps its state in one place per
// module, as the library does, and needs no reset list of its own:
//
//   ScoreTable scores;
//   BIXO_DOOR_STATE(scores);                     // reset: scores = ScoreTable{}
//   BIXO_DOOR_STATE_RESET(wall, CloseWallFile);  // reset by a function of its own
//
// A reset touches its own state only, so the order of the list does not matter.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstddef>
#include <type_traits>

namespace bixo::platform {

// One piece of a door's state: joins the library's list when constructed, with where it lies
// and how it goes back to its start.
struct DoorState {
  DoorState(const char* name, const void* at, size_t size, void (*reset)());
  DoorState(const DoorState&) = delete;
  DoorState& operator=(const DoorState&) = delete;
  alignas(void*) unsigned char entry[5 * sizeof(void*)];  // the list's entry, kept here
};

}  // namespace bixo::platform

// Declares var (a variable defined just above) as a door's state reset by resetFn.
#define BIXO_DOOR_STATE_RESET(var, resetFn) \
  ::bixo::platform::DoorState var##DoorState_ { #var, &(var), sizeof(var), resetFn }
// Declares var as a door's state reset to a fresh value of its type.
#define BIXO_DOOR_STATE(var) \
  BIXO_DOOR_STATE_RESET(var, [] { var = std::remove_cvref_t<decltype(var)>{}; })
