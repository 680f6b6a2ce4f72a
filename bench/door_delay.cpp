// How much of the processor a door spends while it waits: the CPU time of DoorDelay(5000) with
// the door started and the real clock, against the wall time. The goal is below 0.5 % of one
// core; this reports the figure and never fails.
#include <sys/resource.h>

#include <cstdio>

#include "door/console/door_delay.h"
#include "door/core/library_state.h"
#include "door/session/library_hooks.h"
#include "platform/clock.h"

namespace {

// CPU time (user + system) of this process in microseconds, and its voluntary context switches.
long CpuMicros(long* switches) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  if (switches) *switches = ru.ru_nvcsw;
  return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000L + ru.ru_utime.tv_usec +
         ru.ru_stime.tv_usec;
}

}  // namespace

int main() {
  platform::UseRealClock();
  door::console::DetectMultitasker();
  door::session::InstallLibraryHooks();
  // A started door in local mode whose time does not run: the wait polls the keys and the
  // session guard as it would in a game, and nothing ends it early.
  door::core::Lib.DoorStarted = true;
  door::core::Lib.LocalMode = true;
  door::core::Lib.TimeFrozen = true;

  long switchesBefore = 0, switchesAfter = 0;
  long cpuBefore = CpuMicros(&switchesBefore);
  uint64_t wallBefore = platform::MonotonicMs();
  door::console::DoorDelay(5000);
  uint64_t wallMs = platform::MonotonicMs() - wallBefore;
  long cpuUs = CpuMicros(&switchesAfter) - cpuBefore;

  double share = wallMs ? 100.0 * (cpuUs / 1000.0) / static_cast<double>(wallMs) : 0.0;
  std::printf("door_delay: DoorDelay(5000) took %llu ms wall, %.2f ms CPU: %.3f %% of one core "
              "(goal below 0.5 %%), %ld wake-ups\n",
              static_cast<unsigned long long>(wallMs), cpuUs / 1000.0, share,
              switchesAfter - switchesBefore);
  std::printf("door_delay: %s\n", share < 0.5 ? "within the goal" : "ABOVE the goal");
  return 0;
}
