#pragma once
// PC scan codes of the extended keys the door acts on. An extended key reaches the program as
// NUL followed by its scan code (DoorReadKey gives 0, then the code); ordinary keys are their
// code page 437 bytes. The caller's cursor keys (ANSI or WordStar) arrive as the same codes.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>

namespace bixo::platform {

// Each key by its name: Shift-Tab, the Alt letters and F-keys the sysop uses, the cursor block.
constexpr uint8_t kScanShiftTab = 15;
constexpr uint8_t kScanAltQ = 16;
constexpr uint8_t kScanAltO = 24;
constexpr uint8_t kScanAltS = 31;
constexpr uint8_t kScanAltG = 34;
constexpr uint8_t kScanAltH = 35;
constexpr uint8_t kScanAltJ = 36;
constexpr uint8_t kScanAltL = 38;
constexpr uint8_t kScanAltN = 49;
constexpr uint8_t kScanF1 = 59;   // F1..F10 are 59..68
constexpr uint8_t kScanF7 = 65;
constexpr uint8_t kScanF8 = 66;
constexpr uint8_t kScanF9 = 67;
constexpr uint8_t kScanF10 = 68;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;
constexpr uint8_t kScanAltF1 = 104;  // Alt-F1..Alt-F10 are 104..113
constexpr uint8_t kScanCtrlLeft = 115;
constexpr uint8_t kScanCtrlRight = 116;

}  // namespace bixo::platform
