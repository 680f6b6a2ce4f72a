#pragma once
// Waiting for another holder's flock() lock, blocked on the lock itself, for a bounded time:
// the kernel hands the lock over the moment its holder lets go, so waiters are served one
// after another as fast as the file allows instead of each looking again on a grid of its own.
// Linux has no timed flock(), so a one-shot timer of the calling thread interrupts the call.
// Used by files.cpp for its sharing modes; nothing above platform/ calls it directly.
#include <cstdint>

namespace bixo::platform {

// Takes lock (LOCK_SH or LOCK_EX) on fd, waiting at most ms milliseconds for a conflicting
// holder. False with errno EWOULDBLOCK when it is still held then, or with the system's errno
// for a failure of its own. An end request (SIGTERM, SIGHUP) during the wait ends the program
// as every wait does, and the flush hooks run first. Fake clock: one more try after the clock has moved on by ms.
bool WaitForLock(int fd, int lock, uint32_t ms);

}  // namespace bixo::platform
