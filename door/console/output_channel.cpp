// Placeholder bodies; the module's owner replaces this file.
#include "door/console/output_channel.h"
#include <cstdlib>
#include <type_traits>

namespace door::console {
OutputState output;
void ResetOutputState() {}
void InstallDoorOutput() {}
void RemoveDoorOutput() {}
void Write(std::string_view s) {}
void WriteChar(uint8_t c) {}
void WriteNum(int32_t n) {}
void WriteLn(std::string_view s) {}
void OutputUnit(std::string_view unit) {}
void SetStopKeys(std::string_view keys) {}
bool StopKeyHit() { return {}; }
uint8_t WaitStopKey() { return {}; }
std::string ReadLn() { return {}; }
}  // namespace door::console
