#pragma once
// DoorOutput, the one path of every write of the program: each write is an output unit of at
// most 128 bytes that goes byte by byte through the AVATAR stage, the text-code expander, the
// remote send and the ANSI stage; after each unit the keys are polled once. std::cout reaches
// the same channel once it is installed. Before that, writes go to the local screen only.
#include <cstdint>
#include <string>
#include <string_view>

namespace door::console {

struct OutputState {
  bool installed = false;
  std::string StopKeys;          // empty: output cannot be stopped; NUL first: stopped
  bool BacktickCodes = true;
  std::string pending;           // bytes of the unit being collected (at most 128)
};

extern OutputState output;
void ResetOutputState();

void InstallDoorOutput();
void RemoveDoorOutput();         // the standard channels back (exit handler)

// Writes through DoorOutput (or the local writer before it is installed).
void Write(std::string_view s);
void WriteChar(uint8_t c);
void WriteNum(int32_t n);        // decimal, no leading blanks or zeros
void WriteLn(std::string_view s = {});
// The transfer handler: one output unit, then one key poll.
void OutputUnit(std::string_view unit);

void SetStopKeys(std::string_view keys);
bool StopKeyHit();
uint8_t WaitStopKey();

// Reads one line through the merged key input, echoed through DoorOutput (at most 126 chars).
std::string ReadLn();

}  // namespace door::console
