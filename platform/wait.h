#pragma once
// Waiting without spinning: block until the keyboard or a watched descriptor (the caller's line)
// has input, or until the next timer tick is due. Before every wait the flush hooks run (the
// display, the line's transmit buffer), so the sysop and the caller are up to date while the
// door sleeps. With the fake clock a wait advances the clock by one tick instead of sleeping.
namespace platform {

void WatchFd(int fd);    // input on fd ends a wait
void UnwatchFd(int fd);
bool FdWatched(int fd);  // whether input on fd ends a wait now

using FlushHook = void (*)();
void AddFlushHook(FlushHook hook);  // once per hook; run in the order added
void RunFlushHooks();
void ResetWait();  // tests: no watched descriptors, no hooks

// Blocks until input or the next tick; also where SIGTERM/SIGHUP end the door. With writableFd,
// also until that descriptor can take bytes (output waiting for its reader).
void WaitForInputOrTick(int writableFd = -1);
// A plain local delay (flush hooks first, no polling of anything); fake clock: advances the clock.
void SleepMs(unsigned ms);

}  // namespace platform
