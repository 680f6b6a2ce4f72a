#pragma once
// The stand-in's side of a telnet caller before the door takes the line: the caller's client
// is put into character mode (we echo, no go-ahead, 8-bit binary both ways) and asked its name
// and character set. Input is read one byte at a time so nothing beyond the answer is taken
// from the socket: what the caller types ahead belongs to the door. Nothing here is part of
// the door.
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

// Sends IAC WILL ECHO, IAC WILL SGA, IAC DO SGA, IAC WILL BINARY, IAC DO BINARY.
bool SendCharacterMode(int fd);

// The caller's telnet as seen by the prompt reader: options answered once, commands dropped.
struct CallerTelnet {
  bool telnet = true;         // false: a raw line (a web terminal's bridge): every byte is data
  uint8_t phase = 0;          // 0 data, 1 after IAC, 2 after a verb, 3 in SB, 4 IAC in SB
  uint8_t verb = 0;
  bool answered[256] = {};    // an answer or a refusal already sent for this option
  bool lastWasCr = false;     // the LF or NUL after a CR belongs to the line end
  // Set (by a signal handler) when the stand-in is told to stop: a prompt then gives up as if
  // the caller had hung up, instead of waiting out the caller's silence.
  const volatile std::sig_atomic_t* stop = nullptr;
};

// Feeds one byte from the caller; the data byte, or -1 when it was telnet (or a line end's
// second half). Answers go to reply.
int CallerTelnetByte(CallerTelnet& t, uint8_t b, std::string& reply);

// Result of a prompt.
enum class PromptResult { Ok, HungUp, TimedOut };

// Writes text, then reads a line of at most maxLen printable characters with echo and
// backspace. idleMs bounds the wait for each key.
PromptResult AskLine(int fd, CallerTelnet& t, std::string_view text, size_t maxLen, int idleMs,
                     std::string& answer);
// Writes text, then reads one key (line ends and telnet skipped).
PromptResult AskKey(int fd, CallerTelnet& t, std::string_view text, int idleMs, char& key);

// After the last answer: takes the line end that came with it (the LF or NUL after the
// caller's CR, or the Enter typed after a one-key answer), waiting at most waitMs for it, so
// the door's first read never gets the stand-in's line end.
void SwallowLineEnd(int fd, CallerTelnet& t, int waitMs);

// Writes all bytes to the caller; false when gone.
bool SendText(int fd, std::string_view text);

}  // namespace tools
