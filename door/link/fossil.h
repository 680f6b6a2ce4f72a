#pragma once
// The caller's line, with the operations, results and effects the FOSSIL driver gave. COMn is
// taken from BIXO_COM<n>: "fd:N" (an inherited socket, tty or pty, raw), "telnet:N" (the same,
// speaking telnet), "stdio", "connect:host:port", "telnet-connect:host:port", or a device path;
// without it COMn is /dev/ttyS<n-1>. Characters queue in a transmit buffer of our own and go out
// in large writes: before every wait, when full, at DrainOutput, at the end, and at least every
// 20 ms while the door is busy. Every operation is harmless while no port is set (255).
#include <cstdint>
#include <string>
#include <string_view>

namespace bixo::door::link {

using SendCharHookType = void (*)(uint8_t c);

struct FossilState {
  uint16_t FossilPort = 255;         // 0 = COM1; 255 = no port
  SendCharHookType SendCharHook = nullptr;
  // Characters handed to the line for the caller so far (also in a local session, where none
  // leave): a measure of output that has no place of its own to count it.
  uint64_t CharsSent = 0;
  // The line a drop file names for one port (DOOR32.SYS: "telnet:N" for its socket), used
  // when BIXO_COM<n> of that port is not set.
  uint16_t DropFilePort = 255;
  std::string DropFileLine;
};

extern FossilState fossil;
// Back to the start: no port, nothing queued, no line open (tests).
void ResetLink();

// FOSSIL status word bits.
constexpr uint16_t kStatusDataReady = 0x0100;
constexpr uint16_t kStatusTxEmpty = 0x4000;
constexpr uint16_t kStatusCarrier = 0x0080;

// The line as a program starts it: no send hook.
void StartLink();
void SetComPort(uint16_t port);
void FossilInit();                   // ends the program with its message when the line won't open
void FossilDeinit();
uint16_t FossilStatus();
void RemoteSendChar(uint8_t c);
void RemoteSend(std::string_view s);
// Queues s as RemoteSend does but leaves the flush deadline to a RemoteFlushWhenDue soon after:
// for a loop that queues byte by byte and does nothing between that waits.
void RemoteQueue(std::string_view s);
void RemoteFlushWhenDue();
// Sends CP437 byte c as its glyph, below every code: a UTF-8 line gets its Unicode glyph, a CP437
// line the byte or, for a control byte, its printable stand-in (charset.h). The send hook sees
// the CP437 form, the stand-in.
void RemoteSendGlyph(uint8_t c);
uint8_t RemoteReceive();
bool RemoteCharReady();
bool CarrierPresent();
void DrainOutput();
constexpr uint64_t kEndDrainMs = 3000;  // the drain at an end the sysop or the BBS asked for
// An end was asked for (by the sysop, the BBS, the guard): from now on no drain and no write
// waits for the caller more than ms from this moment, all of them together, so the caller's
// unread output cannot hold the session record back. Never moves a deadline set before.
void LimitDrain(uint64_t ms);
void PurgeOutput();
void SetDTR(bool on);

// Hands the transmit buffer to the kernel now (a flush hook before every wait).
void FlushTransmit();
// The line's descriptor for waiting on it, -1 when none.
int LineFd();
// Leaves the line's input out of the waits (on) or puts it back (off). The key input holds it
// out while its ring is full: the bytes then stay in the kernel, and a line that stays readable
// must not end every wait at once.
void HoldLineInput(bool hold);

// Whether the caller's line is standard input and output (BIXO_COM<n>=stdio). Then the
// program's terminal belongs to the caller: start-up opens the local display and keyboard on
// the terminal named by BIXO_CONSOLE, or runs headless. Answers for the open line; before the
// line is open, for BIXO_COM<FossilPort+1>; with no port set yet, whether any of BIXO_COM1 to
// BIXO_COM9 says stdio (so it can be asked first thing in main).
bool LineUsesStdio();

// What a program run from the door gets of the open line (line_handover.cpp). Released, the
// line reaches it under the setting the door was given: a descriptor of 3 or above under its
// own number; one the program's standard descriptors would hide (stdio, fd:0 ..) as descriptor
// 3, with BIXO_COM<n> saying so; a device or connect: setting names the line, and the program
// opens it itself. Kept (*H), no descriptor goes to the program, and a setting that names a
// descriptor is taken out of its environment.
struct LineHandover {
  int fd = -1;                 // the door's descriptor to hand over, -1 for none
  int programFd = -1;          // its number in the program
  std::string envChange;       // "BIXO_COM<n>=value" or "BIXO_COM<n>" (removed); "" for none
};
LineHandover LineForProgram(bool keptByDoor);
// Whether fd is the line (the same open file as its input or output).
bool IsLineDescriptor(int fd);

}  // namespace bixo::door::link
