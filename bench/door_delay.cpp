// How much of the processor a door spends while it waits: the CPU time (nanoseconds, from the
// process's CPU clock) and the wake-ups (the wait's own count) of DoorDelay(5000) with the door
// started, the session guard running and the real clock, against the wall time. The goal is
// below 0.02 % of one core and the one wake-up the delay's end needs; this reports the figures
// as ratios to them and never fails.
#include <time.h>

#include <cstdio>

#include <bixo/door/console/door_delay.h>
#include "door/core/library_state_internal.h"
#include "door/session/library_hooks.h"
#include <bixo/platform/clock.h>
#include "platform/wait.h"
#include "platform/clock_internal.h"

namespace {

// CPU time (user + system) of this process in nanoseconds.
double CpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

}  // namespace

int main() {
  bixo::platform::UseRealClock();
  bixo::door::session::InstallLibraryHooks();
  // A started door in local mode whose time runs: the wait polls the keys and the session
  // guard as it would in a game, and nothing ends it early.
  bixo::door::core::Lib.DoorStarted = true;
  bixo::door::core::Lib.LocalMode = true;
  bixo::door::console::DoorDelay(55);  // the guard's clock starts

  const double cpuBefore = CpuNs();
  const uint64_t waitsBefore = bixo::platform::WaitCount();
  const uint64_t wallBefore = bixo::platform::MonotonicMs();
  bixo::door::console::DoorDelay(5000);
  const uint64_t wallMs = bixo::platform::MonotonicMs() - wallBefore;
  const double cpuNs = CpuNs() - cpuBefore;
  const uint64_t waits = bixo::platform::WaitCount() - waitsBefore;

  double share = wallMs ? 100.0 * cpuNs / 1e6 / double(wallMs) : 0.0;
  std::printf("door_delay: DoorDelay(5000) took %llu ms wall, %.3f ms CPU: %.5f %% of one core; "
              "CPU/goal %.2f (goal 0.02 %%)\n",
              static_cast<unsigned long long>(wallMs), cpuNs / 1e6, share, share / 0.02);
  std::printf("door_delay: %llu wake-ups; %.2f x the 1 its end needs (goal at most 3)\n",
              static_cast<unsigned long long>(waits), double(waits));
  return 0;
}
