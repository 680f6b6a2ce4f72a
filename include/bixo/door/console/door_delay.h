#pragma once
// Waiting: DoorDelay keeps the door alive while the game pauses (keys, session guard, sysop hot
// keys run meanwhile), blocking until its time has come.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>

namespace bixo::door::console {

// Waits ms milliseconds in whole timer ticks, polling DoorKeyPressed once the door has started.
void DoorDelay(uint16_t ms);

}  // namespace bixo::door::console
