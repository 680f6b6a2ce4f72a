// Placeholder bodies; the module's owner replaces this file.
#include "door/link/fossil.h"
#include <cstdlib>
#include <type_traits>

namespace door::link {
FossilState fossil;
void SetComPort(uint16_t port) {}
void FossilInit() {}
void FossilDeinit() {}
uint16_t FossilStatus() { return {}; }
void RemoteSendChar(uint8_t c) {}
void RemoteSend(std::string_view s) {}
uint8_t RemoteReceive() { return {}; }
bool RemoteCharReady() { return {}; }
bool CarrierPresent() { return {}; }
void DrainOutput() {}
void PurgeOutput() {}
void SetDTR(bool on) {}
void FlushTransmit() {}
int LineFd() { return {}; }
}  // namespace door::link
namespace door::link { void ResetLink() {} }
