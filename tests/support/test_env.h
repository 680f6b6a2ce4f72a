#pragma once
// A clean door library for each test: every module back to its start, a fake clock, no
// terminal, and the end of the program turned into a Halted exception so a test can see the
// exit code of a door that ended.
#include <cstdint>
#include <functional>

#include <bixo/platform/clock.h>

namespace testenv {

struct Halted {
  int code;
};

// 22 December 2026, a Tuesday, 12:00:00.
bixo::platform::DateTime DefaultStart();

// Resets every module, installs the fake clock at start and the throwing terminate hook.
void ResetDoor(const bixo::platform::DateTime& start = DefaultStart());

// Runs body; the exit code when it ended the program, -1 when it returned.
int RunUntilHalt(const std::function<void()>& body);

// The door as DoorStart leaves it for a local session with the given graphics: no status line
// (25 usable rows), the channel installed, every character the line is asked to send handed to
// capture through the link's send hook.
void StartCapturedDoor(bool ansi, bool avatar, void (*capture)(uint8_t));
// Takes the channel and the send hook out again.
void StopCapturedDoor();

}  // namespace testenv
