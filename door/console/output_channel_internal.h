#pragma once
// The output channel as the library and its tests see it: its state, its installation at
// DoorStart and the unit handler every write goes through.
// Data model: pending collects the bytes of the statement being written; a unit handler works
// on its own copy, so a write from inside a unit (a repeat pattern, a hot key, a warning) is a
// unit of its own and leaves the outer one unharmed. StopKeys empty: output cannot be stopped;
// NUL first: stopped, the rest is skipped until WaitStopKey or the next SetStopKeys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/console/output_channel.h>

namespace bixo::door::console {

constexpr size_t kUnitSize = 128;       // the most bytes of one output unit
constexpr size_t kInputLineMax = 126;   // the 128-byte buffer less CR LF

// The output channel's state; a door sets BacktickCodes and ForeignText.
struct OutputState {
  bool installed = false;        // DoorStart has put the channel in
  std::string StopKeys;          // empty: output cannot be stopped; NUL first: stopped
  // Backtick codes (`F14: and so on) in output act, and the line editor refuses the backtick.
  bool BacktickCodes = true;
  std::string pending;           // bytes of the unit being collected (at most 128)
  bool closing = false;          // the channel is being taken out: units without key polls
  // The text being written comes from another caller: its text codes may colour and fill in
  // fields but never act on this node (no waits, commands, file display or hang-up), and what
  // it sends passes the foreign-text filter (foreign_text.h, a fresh one for each such
  // text). For a caller without AVATAR its AVATAR codes are not carried out: their bytes would
  // reach that terminal raw.
  bool ForeignText = false;
};

extern OutputState output;          // the one output channel of the program
// Back to the state before DoorStart (tests).
void ResetOutputState();

// Puts the channel in, std::cout and std::cin included (DoorStart does).
void InstallDoorOutput();
void RemoveDoorOutput();         // the standard channels back (exit handler)

// The transfer handler: one output unit, then one key poll.
void OutputUnit(std::string_view unit);

// The column where a unit starting with the centring code begins (41 - visible length div 2,
// 1 for more than 80); 0 when the unit is not to be centred.
int CentringColumn(std::string_view unit);

}  // namespace bixo::door::console
