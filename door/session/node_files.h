#pragma once
// The node presence files shared by all lines: USERON.BBS, USERDOES.n and PAGESTAT.RA.
#include <cstdint>
#include <string_view>

#include <bixo/door/core/ra_records.h>

namespace bixo::door::session {

struct NodeFilesState {
  core::UserOnRecordType UserOnRecord;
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
bool SysopAvailable();  // declared for doors in door_hooks.h

}  // namespace bixo::door::session
