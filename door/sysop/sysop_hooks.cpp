// The sysop layer's hooks into the session: one installed table and its user pointer.
#include "door/sysop/sysop_hooks.h"
#include "platform/module_state.h"

namespace door::sysop {

namespace {

const SysopHooks* hooks = nullptr;
BIXO_STATE(hooks);
void* hooksUser = nullptr;
BIXO_STATE(hooksUser);

}  // namespace

// Remembers the table the session installed.
void SetSysopHooks(const SysopHooks* table, void* user) {
  hooks = table;
  hooksUser = user;
}

// Each call goes through the installed hook; a missing one does nothing.
void HookAdjustTimeLeft(int16_t minutes) {
  if (hooks && hooks->AdjustTimeLeft) hooks->AdjustTimeLeft(minutes, hooksUser);
}

void HookEndMinuteNow() {
  if (hooks && hooks->EndMinuteNow) hooks->EndMinuteNow(hooksUser);
}

void HookRunSessionGuard() {
  if (hooks && hooks->RunSessionGuard) hooks->RunSessionGuard(hooksUser);
}

void HookWritePageStat(uint8_t status) {
  if (hooks && hooks->WritePageStat) hooks->WritePageStat(status, hooksUser);
}

bool HookSysopAvailable() {
  return hooks && hooks->SysopAvailable && hooks->SysopAvailable(hooksUser);
}

void HookApplyLimits(uint16_t level) {
  if (hooks && hooks->ApplyLimits) hooks->ApplyLimits(level, hooksUser);
}

void HookWriteLog(std::string_view text) {
  if (hooks && hooks->WriteLog) hooks->WriteLog(text, hooksUser);
}

}  // namespace door::sysop
