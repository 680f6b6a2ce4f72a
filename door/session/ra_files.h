#pragma once
// Reading and writing the RemoteAccess files the door shares with the BBS (the records
// themselves are in door/core/ra_records.h).

#include <cstdint>

#include <bixo/door/core/ra_records.h>

namespace bixo::door::session {

void ReadRaConfig();
void ReadExitInfo();
// Writes the record back; when the file won't open it shows the message and ends the program
// (inside the exit chain it only reports, see WriteExitInfoOrReport).
void WriteExitInfo();
// The write-back itself: false when EXITINFO.BBS would not open for writing (message shown,
// nothing ended). The exit handler uses it to stop its shut-down at once.
bool WriteExitInfoOrReport();
void ReadDorInfo();
void ApplyLimits(uint16_t newLevel);

}  // namespace bixo::door::session
