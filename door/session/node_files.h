#pragma once
// The node presence files shared by all lines: USERON.BBS, USERDOES.n and PAGESTAT.RA.
#include <cstdint>
#include <string_view>

#include "door/session/ra_files.h"

namespace door::session {

struct UserOnRecordType : ByteRecord<214> {
  std::string Name() const { return Str(0, 35); }
  std::string Alias() const { return Str(36, 35); }
  uint8_t Line() const { return U8(72); }
  std::string City() const { return Str(75, 25); }
};

struct NodeFilesState {
  UserOnRecordType UserOnRecord;
  int32_t UserOnIndex = 0;
  bool UserOnFound = false;
};

extern NodeFilesState nodeFiles;
void ResetNodeFiles();

void FindUserOn();
void UpdateUserOn();
void WriteUserDoes(std::string_view text);
void DeleteUserDoes();
uint8_t ReadPageStat();
void WritePageStat(uint8_t status);
bool SysopAvailable();

}  // namespace door::session
