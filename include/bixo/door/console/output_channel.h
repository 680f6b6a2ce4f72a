#pragma once
// DoorOutput, the one path of every write of the program: each write is an output unit of at
// most 128 bytes that goes byte by byte through the AVATAR stage, the text-code expander, the
// remote send and the ANSI stage; after each unit the keys are polled once. std::cout reaches
// the same channel once it is installed (each << is a unit; cout is unit-buffered while the
// channel is in), and std::cin reads lines typed through the merged key input. Before that,
// writes go to the local screen only.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::console {

// On (the default): backtick codes (`F14: and so on) in output act, and the line editor
// refuses the backtick. Off: a backtick is a character like any other.
void SetBacktickCodes(bool on);
// Whether backtick codes act.
bool BacktickCodes();
// On around the writing of text that came from another caller: its text codes may colour and
// fill in fields but never act on this node (no waits, commands, file display or hang-up).
void SetForeignText(bool on);

// Writes text (code page 437, "\r\n" for a new line) to the caller and the sysop's screen
// alike, through DoorOutput (or the local writer before it is installed). Every byte is drawn as
// its code page 437 glyph on both screens but these, which act:
//   07h BEL    the caller's bell (the sysop's in a local session)
//   08h BS     the cursor one column left; 0Ah LF the next row (scrolling at the last);
//              0Dh CR column 1
//   1Bh ESC    begins an ANSI sequence (colours, cursor moves, clears) that acts on both screens
//   AVATAR     0Ch ^L clears the screen; 19h ^Y c n draws c n times; 16h ^V and a second byte
//              01h-0Eh or 19h is a command (^V^A colour, ^V^B blink, ^V^C-^V^F cursor moves,
//              ^V^G clear to the end of the row, ^V^H row and column, ^V^I insert mode,
//              ^V^J/^V^K scroll an area, ^V^L clear an area, ^V^M fill one, ^V^N delete a
//              character, ^V^Y repeat a pattern)
//   RemoteAccess text codes, while SetRaTextCodes is on (the default): 01h ^A waits for Enter,
//              06h ^F and 0Bh ^K and a letter are the caller's and the system's fields, 0Ch ^L
//              clears, 17h ^W waits a second, 18h ^X runs a command line (where CONFIG.RA allows
//              it), 1Ah ^Z is dropped
//   backtick codes, while BacktickCodes is on (the default): `A<n>: colour attribute, `F<n>:
//              text colour, `B<n>: background, `H: `L: bright and dim, `E: clear to the end of
//              the row, `S: clear the screen, `X<n>: `Y<n>: `G<x>,<y>: cursor moves (+n and -n
//              relative), `D<c>,<n>: a character n times, `P<n>: a palette colour, `C: at the
//              start centres the line, `U...: runs the door's backtick hook
// So the arrow glyphs of 18h-1Bh, the face of 01h and the others above never show through
// Write: WriteStoredText shows every byte as its glyph on both screens and sends none that acts.
void Write(std::string_view s);
// Writes one character as Write does.
void WriteChar(uint8_t c);
void WriteNum(int32_t n);        // decimal, no leading blanks or zeros
// Writes s and a new line (CR LF).
void WriteLn(std::string_view s = {});
// The glyph-safe write, for text that one caller left for others to see (a name in the top
// 10) or any text whose bytes must not act: no byte of it is a code, whatever the settings, and
// each takes one column on both screens. The sysop's screen shows every byte's code page 437
// glyph. A caller whose line speaks UTF-8 (BIXO_CHARSET=utf8) gets every byte's glyph in UTF-8,
// the control bytes' too (01h as U+263A, 0Ah as U+25D9, 1Bh as U+2190, 7Fh as U+2302, 00h as a
// blank). A caller who takes CP437 bytes gets the printable bytes (20h-7Eh, 80h-FFh) as they
// are; a control byte (00h-1Fh, 7Fh) would act, or show only in some terminals' modes, so it
// goes as a printable look-alike of its glyph instead:
//   00h space   01h 02h o   03h-06h *   07h F9h   08h DBh   09h o   0Ah DBh   0Bh-0Fh *
//   10h >   11h <   12h |   13h !   14h 15h *   16h DCh   17h |   18h ^   19h v   1Ah >
//   1Bh <   1Ch C0h   1Dh -   1Eh ^   1Fh v   7Fh ^
void WriteStoredText(std::string_view s);
// Arms the stop keys for the output from here on (empty: none); what the caller has not yet
// received of the output so far is sent first.
void SetStopKeys(std::string_view keys);
// Whether a stop key was hit (or, without stop keys, whether any key waits); never waits.
bool StopKeyHit();
// Waits for a stop key and returns it; what the line still holds is thrown away and the stop
// keys are disarmed.
uint8_t WaitStopKey();

// Reads one line through the merged key input, echoed through DoorOutput (at most 126 chars).
std::string ReadLn();

}  // namespace bixo::door::console
