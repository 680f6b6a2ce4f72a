#pragma once
// What the sysop's keys and status line ask of the session above them: the caller's minutes
// and the guard, the paging state in PAGESTAT.RA, the limits of a new security level, and the
// door log. Installed when the library initialises (door::session::InstallLibraryHooks); a
// missing member does nothing (and the sysop counts as not available).
#include <cstdint>
#include <string_view>

namespace door::sysop {

struct SysopHooks {
  // Gives (or, negative, takes) the caller minutes, with the guard's warnings and end.
  void (*AdjustTimeLeft)(int16_t minutes, void* user) = nullptr;
  // Makes the guard's next run take a whole minute at once.
  void (*EndMinuteNow)(void* user) = nullptr;
  // Runs the session guard now.
  void (*RunSessionGuard)(void* user) = nullptr;
  // Writes the paging status (1 paging hours, 2 off, 3 on) to PAGESTAT.RA.
  void (*WritePageStat)(uint8_t status, void* user) = nullptr;
  // Whether the sysop can be paged now.
  bool (*SysopAvailable)(void* user) = nullptr;
  // Gives the caller a new security level with its limits from LIMITS.RA.
  void (*ApplyLimits)(uint16_t level, void* user) = nullptr;
  // Appends a line to the door log.
  void (*WriteLog)(std::string_view text, void* user) = nullptr;
};

// Installs the hooks (nullptr: none); user is handed to every call. The table is not copied.
void SetSysopHooks(const SysopHooks* hooks, void* user);

// The calls through the installed hooks.
void HookAdjustTimeLeft(int16_t minutes);
void HookEndMinuteNow();
void HookRunSessionGuard();
void HookWritePageStat(uint8_t status);
bool HookSysopAvailable();
void HookApplyLimits(uint16_t level);
void HookWriteLog(std::string_view text);

}  // namespace door::sysop
