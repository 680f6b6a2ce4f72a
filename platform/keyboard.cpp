// The local keyboard. State: the terminal descriptor (-1 headless), the decoder with the bytes
// not yet made into keys, the time the last byte came (a held ESC becomes a key when no byte
// followed for kEscHoldMs; the wait is told when), and the queue of finished keys, scripted
// ones included.
#include "platform/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <deque>

#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "platform/terminal_modes.h"
#include "platform/wait.h"
#include "platform/module_state.h"

namespace bixo::platform {

namespace {

constexpr uint64_t kEscHoldMs = 50;

struct KeyboardState {
  int fd = -1;
  KeyDecoder decoder;
  uint64_t lastByteMs = 0;
  std::deque<BiosKey> keys;
  int suspendedFd = -1;  // the terminal while a program run from the door has it
};
KeyboardState kb;
// The keys and the decoder; the terminal itself follows KeyboardOpen and KeyboardClose.
BIXO_STATE_RESET(kb, ClearKeyboard);

// The terminal went away: stop reading it (a dead descriptor would end every wait at once).
void StopReading() {
  UnwatchFd(kb.fd);
  kb.fd = -1;
}

// Takes what the terminal sent so far, without blocking, and moves finished keys to the queue.
void ReadTerminal() {
  while (kb.fd >= 0 && !LookedQuietJustNow(kb.fd)) {
    pollfd p{kb.fd, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready == 0) NoteQuiet(kb.fd);
    if (ready <= 0) break;
    if (p.revents & POLLIN) {
      char buf[256];
      ssize_t n = read(kb.fd, buf, sizeof buf);
      if (n > 0) {
        kb.decoder.Feed(std::string_view(buf, static_cast<size_t>(n)));
        kb.lastByteMs = MonotonicMs();
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    }
    StopReading();  // end of file, error or hang-up
  }
  BiosKey k;
  while (kb.decoder.Next(k)) kb.keys.push_back(k);
  if (!kb.decoder.pending.empty() && MonotonicMs() - kb.lastByteMs >= kEscHoldMs) {
    kb.decoder.FlushPending();
    while (kb.decoder.Next(k)) kb.keys.push_back(k);
  }
}

// A held ESC (or another unfinished sequence) becomes keys kEscHoldMs after its last byte.
int64_t EscHoldDueMs() {
  if (kb.fd < 0 || kb.decoder.pending.empty()) return kNotDue;
  uint64_t now = MonotonicMs();
  uint64_t at = kb.lastByteMs + kEscHoldMs;
  return at > now ? static_cast<int64_t>(at - now) : 0;
}
BIXO_TIMER(EscHold, EscHoldDueMs);

}  // namespace

// Puts the terminal on fd in raw mode and reads keys from it; false when fd is no terminal.
bool KeyboardOpen(int fd) {
  if (kb.fd >= 0) return true;
  if (!isatty(fd) || !SetRawInput(fd)) return false;
  kb.fd = fd;
  kb.decoder = KeyDecoder{};
  WatchFd(fd);
  return true;
}

// Puts the terminal's modes back; safe from a signal handler at the end of the program.
void KeyboardClose() {
  RestoreTerminalModes();
  if (kb.fd >= 0 && !exitState.ending) UnwatchFd(kb.fd);
  kb.fd = -1;
}

// Gives the terminal to another program: its own modes, not read or waited on.
void KeyboardSuspend() {
  if (kb.fd < 0) return;
  kb.suspendedFd = kb.fd;
  KeyboardClose();
}

// Reads the terminal again after a Suspend, in raw mode, with nothing half-decoded.
void KeyboardResume() {
  int fd = kb.suspendedFd;
  kb.suspendedFd = -1;
  if (fd >= 0) KeyboardOpen(fd);
}

// The terminal the keys come from; -1 when headless.
int KeyboardFd() { return kb.fd; }

// True when a key waits; also where a pending SIGHUP/SIGTERM ends the program.
bool BiosKeyAvailable() {
  CheckPendingSignals();
  ReadTerminal();
  return !kb.keys.empty();
}

// The next key, waiting for it without spinning.
BiosKey BiosReadKey() {
  while (!BiosKeyAvailable()) WaitForInputOrDue();
  BiosKey k = kb.keys.front();
  kb.keys.pop_front();
  return k;
}

// Queues keys given as BIOS codes: NUL and a scan code make an extended key.
void ScriptKeys(std::string_view codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(codes[i]);
    if (c == 0 && i + 1 < codes.size())
      kb.keys.push_back(BiosKey{0, static_cast<uint8_t>(codes[++i])});
    else
      kb.keys.push_back(BiosKey{c, 0});
  }
}

// Forgets queued keys and half-decoded bytes.
void ClearKeyboard() {
  kb.keys.clear();
  kb.decoder = KeyDecoder{};
}

}  // namespace bixo::platform
