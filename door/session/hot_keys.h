#pragma once
// The sysop's hot keys on the local keyboard, entered into HotKeyTable at initialisation.
#include <cstdint>
#include <string>

namespace bixo::door::session {

// Clears the hot-key table, allows dispatch and enters the sysop's keys (SysopKeyTable).
void InstallSysopKeys();

// The handlers, as entered in the table.
void QuitToBbs();          // Alt-Q
void PagingOptions();      // Alt-O
void NewSecurityLevel();   // Alt-S
void LineNoise();          // Alt-G
void HangUp();             // Alt-H
void LockOut();            // Alt-L
void ToggleSysopNext();    // Alt-N
void OneMinuteMore();      // Up
void OneMinuteLess();      // Down

// The 51 characters LineNoise sends, drawn with draw(n): a uniform number from 0 to n - 1.
std::string LineNoiseText(uint32_t (*draw)(uint32_t n));

}  // namespace bixo::door::session
