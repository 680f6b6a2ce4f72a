// The shared records of the RemoteAccess files: one instance, zeroed before DoorStart, and the
// speed table of LIMITS.RA.
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "platform/module_state.h"

namespace bixo::door::core {

RaFilesState ra;
BIXO_STATE(ra);

// The session's records, read-only.
const ExitInfoRecord& ExitInfo() { return ra.ExitInfo; }
const RaConfigRecord& RaConfig() { return ra.RaConfig; }
const ModemConfigRecord& ModemConfig() { return ra.ModemConfig; }
const LanguageRecordType& LanguageRecord() { return ra.LanguageRecord; }


// The download-limit field for an exact speed of the table, else the one for other speeds.
Field DownloadLimitField(uint16_t baud) {
  for (const auto& s : limits::kSpeedLimits)
    if (s.baud == baud) return s.limit;
  return limits::OtherSpeedLimit;
}

size_t LimitsOffsetForSpeed(uint16_t baud) { return DownloadLimitField(baud).offset; }

}  // namespace bixo::door::core
