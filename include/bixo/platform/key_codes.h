#pragma once
// PC scan codes of the extended keys. An extended key reaches the program as
// NUL followed by its scan code (DoorReadKey gives 0, then the code); ordinary keys are their
// code page 437 bytes. The caller's cursor keys (ANSI or WordStar) arrive as the same codes.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>

namespace bixo::platform {

// Every extended key of the PC keyboard by its name, in the order of its scan code. A sysop's
// hot key (session::SetHotKey) can be any of those below 151 (console::kHotKeyCount).
constexpr uint8_t kScanAltEsc = 1;
constexpr uint8_t kScanAltBackspace = 14;
constexpr uint8_t kScanShiftTab = 15;
// The Alt letters, row by row as the keyboard has them.
constexpr uint8_t kScanAltQ = 16;
constexpr uint8_t kScanAltW = 17;
constexpr uint8_t kScanAltE = 18;
constexpr uint8_t kScanAltR = 19;
constexpr uint8_t kScanAltT = 20;
constexpr uint8_t kScanAltY = 21;
constexpr uint8_t kScanAltU = 22;
constexpr uint8_t kScanAltI = 23;
constexpr uint8_t kScanAltO = 24;
constexpr uint8_t kScanAltP = 25;
constexpr uint8_t kScanAltLeftBracket = 26;
constexpr uint8_t kScanAltRightBracket = 27;
constexpr uint8_t kScanAltEnter = 28;
constexpr uint8_t kScanAltA = 30;
constexpr uint8_t kScanAltS = 31;
constexpr uint8_t kScanAltD = 32;
constexpr uint8_t kScanAltF = 33;
constexpr uint8_t kScanAltG = 34;
constexpr uint8_t kScanAltH = 35;
constexpr uint8_t kScanAltJ = 36;
constexpr uint8_t kScanAltK = 37;
constexpr uint8_t kScanAltL = 38;
constexpr uint8_t kScanAltSemicolon = 39;
constexpr uint8_t kScanAltQuote = 40;
constexpr uint8_t kScanAltBackquote = 41;
constexpr uint8_t kScanAltBackslash = 43;
constexpr uint8_t kScanAltZ = 44;
constexpr uint8_t kScanAltX = 45;
constexpr uint8_t kScanAltC = 46;
constexpr uint8_t kScanAltV = 47;
constexpr uint8_t kScanAltB = 48;
constexpr uint8_t kScanAltN = 49;
constexpr uint8_t kScanAltM = 50;
constexpr uint8_t kScanAltComma = 51;
constexpr uint8_t kScanAltPeriod = 52;
constexpr uint8_t kScanAltSlash = 53;
constexpr uint8_t kScanAltKeypadStar = 55;
// F1..F10 are 59..68 (kScanF1 + n).
constexpr uint8_t kScanF1 = 59;
constexpr uint8_t kScanF2 = 60;
constexpr uint8_t kScanF3 = 61;
constexpr uint8_t kScanF4 = 62;
constexpr uint8_t kScanF5 = 63;
constexpr uint8_t kScanF6 = 64;
constexpr uint8_t kScanF7 = 65;
constexpr uint8_t kScanF8 = 66;
constexpr uint8_t kScanF9 = 67;
constexpr uint8_t kScanF10 = 68;
// The cursor block and the keypad.
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanAltKeypadMinus = 74;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanCenter = 76;  // keypad 5
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanAltKeypadPlus = 78;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;
// Shift-F1..Shift-F10 are 84..93, Ctrl-F1..Ctrl-F10 94..103, Alt-F1..Alt-F10 104..113.
constexpr uint8_t kScanShiftF1 = 84;
constexpr uint8_t kScanCtrlF1 = 94;
constexpr uint8_t kScanAltF1 = 104;
constexpr uint8_t kScanCtrlPrtSc = 114;
constexpr uint8_t kScanCtrlLeft = 115;
constexpr uint8_t kScanCtrlRight = 116;
constexpr uint8_t kScanCtrlEnd = 117;
constexpr uint8_t kScanCtrlPgDn = 118;
constexpr uint8_t kScanCtrlHome = 119;
// Alt-1..Alt-9 and Alt-0 are 120..129 (kScanAlt1 + n for Alt-(n+1)), then Alt-- and Alt-=.
constexpr uint8_t kScanAlt1 = 120;
constexpr uint8_t kScanAlt0 = 129;
constexpr uint8_t kScanAltMinus = 130;
constexpr uint8_t kScanAltEquals = 131;
constexpr uint8_t kScanCtrlPgUp = 132;
// The AT keyboard's F11 and F12 with Shift, Ctrl and Alt.
constexpr uint8_t kScanF11 = 133;
constexpr uint8_t kScanF12 = 134;
constexpr uint8_t kScanShiftF11 = 135;
constexpr uint8_t kScanShiftF12 = 136;
constexpr uint8_t kScanCtrlF11 = 137;
constexpr uint8_t kScanCtrlF12 = 138;
constexpr uint8_t kScanAltF11 = 139;
constexpr uint8_t kScanAltF12 = 140;
// Ctrl with the cursor block and the keypad.
constexpr uint8_t kScanCtrlUp = 141;
constexpr uint8_t kScanCtrlKeypadMinus = 142;
constexpr uint8_t kScanCtrlCenter = 143;
constexpr uint8_t kScanCtrlKeypadPlus = 144;
constexpr uint8_t kScanCtrlDown = 145;
constexpr uint8_t kScanCtrlIns = 146;
constexpr uint8_t kScanCtrlDel = 147;
constexpr uint8_t kScanCtrlTab = 148;
constexpr uint8_t kScanCtrlKeypadSlash = 149;
constexpr uint8_t kScanCtrlKeypadStar = 150;

}  // namespace bixo::platform
