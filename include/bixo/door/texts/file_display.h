#pragma once
// Text file display: DoorShowFile shows a text file through the output channel, in the variant
// that suits the caller (RIP, AVATAR, ANSI or ASCII, by extension), beside the path it names or
// from the language's text directory, the program directory, the current directory and the
// BBS's text directory, with
// stop keys and an optional more prompt at the caller's screen length. The text codes of a file
// may show another file: such a display is nested inside the running one and keeps its stop
// keys; nesting ends at kMaxDisplayDepth, so a file that shows itself cannot go on for ever,
// and one outermost display opens at most kMaxNestedDisplays files inside it, so a file that
// shows itself several times does not branch into thousands of displays.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::texts {

// Result codes of DoorShowFile; any other value is the stop key that ended the display.
constexpr uint8_t kShowDone = 0;      // shown to its end
constexpr uint8_t kShowNoFile = 1;    // no variant of the file exists
constexpr uint8_t kShowStopped = 2;   // stopped at the more prompt

constexpr int kMaxDisplayDepth = 8;      // displays open inside each other at most
constexpr int kMaxNestedDisplays = 64;   // files one outermost display opens at most
constexpr size_t kDisplayChunk = 128;    // bytes read and written at a time

// Shows a text file, with paging at the caller's screen length when asked, stopped by one of
// stopKeys. A name whose last part has no extension is shown in the caller's variant (.RIP,
// .AVT, .ANS, then .ASC, else the name as it is): beside it when it has a directory
// (share + "/NEWS" finds share/NEWS.ANS), else in the language's text directory, the program's,
// the current one and the BBS's text directory, in that order; a name with an extension is
// that file alone. Its result is a kShow code or the stop key.
uint8_t DoorShowFile(std::string_view name, std::string_view stopKeys, bool paging);

// The more prompt's text (prompt 68, at most 80 characters; its first three characters are the
// answer keys continue, stop and non-stop).
std::string MorePrompt();

}  // namespace bixo::door::texts
