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
// alike, through DoorOutput (or the local writer before it is installed).
void Write(std::string_view s);
// Writes one character as Write does.
void WriteChar(uint8_t c);
void WriteNum(int32_t n);        // decimal, no leading blanks or zeros
// Writes s and a new line (CR LF).
void WriteLn(std::string_view s = {});
// Writes text that one caller left for others to see (a name in the top 10): its printable
// bytes as Write does, but no byte of it acts as a code. A control byte (below 32, and 127)
// shows on the local screen as its PC glyph and reaches the caller as "?", so both screens keep
// the same columns and the caller's terminal never takes it as a command.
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
