#pragma once
// The session's records as the library and its tests hold them: one instance each, read by
// DoorStart, changed by the library as the session goes (time left, the caller's settings) and
// written back at the end. Doors see them read-only through ExitInfo() and its kind.
#include <bixo/door/core/ra_records.h>

namespace bixo::door::core {

// The records DoorStart read, as the session goes.
struct RaFilesState {
  ExitInfoRecord ExitInfo;
  RaConfigRecord RaConfig;
  ModemConfigRecord ModemConfig;
  LanguageRecordType LanguageRecord;
};

extern RaFilesState ra;             // the records of this session

// The records to change.
inline ExitInfoRecord& WritableExitInfo() { return ra.ExitInfo; }
inline RaConfigRecord& WritableRaConfig() { return ra.RaConfig; }
inline ModemConfigRecord& WritableModemConfig() { return ra.ModemConfig; }
inline LanguageRecordType& WritableLanguageRecord() { return ra.LanguageRecord; }

}  // namespace bixo::door::core
