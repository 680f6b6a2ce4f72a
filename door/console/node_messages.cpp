// Messages that other lines of the BBS leave for this node in NODE<n>.RA (in the semaphore
// directory, or the RemoteAccess system directory). Each is shown at a screen clear, then the
// screen is cleared again. Another caller wrote the text, so it is shown as foreign text: its
// colours and fields work, but nothing in it can make this node wait, run a command, open a
// file, hang up or make the caller's terminal answer. No message can hold a node: the file is
// deleted before it is shown (one the caller stops, or the door ends in the middle of, is gone
// all the same), a clear inside a message only clears, what one message sends is bounded and
// the caller can stop it with S. A ^A in it is the one code of its own: the message waits there
// for the caller's Enter (or S, which stops it), a key read like any other, so the guard, the
// time limit and the sysop's keys run meanwhile; only the first few ^A of a message wait, the
// rest are dropped with the other control codes.
#include <functional>
#include <string>
#include <vector>

#include "door/console/foreign_text.h"
#include "door/console/terminal_stages.h"
#include "door/link/fossil.h"
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>
#include "door/console/output_channel_internal.h"
#include "door/console/screen_control_internal.h"

namespace bixo::door::console {

namespace {

constexpr size_t kMaxLine = 255;
constexpr long kMaxFile = 1 << 20;   // a message file is a few lines; more is not read
// What one message may send: two screens of the densest colour art, ten of plain text.
constexpr uint64_t kMaxMessageOutput = 32 * 1024;
constexpr const char* kMessageStopKeys = "sS";
// How many ^A of one message wait for Enter; a caller is not made to press it a thousand times.
constexpr int kMaxMessageWaits = 8;
constexpr char kWaitCode = '\x01';

// NODE<n>.RA in the semaphore directory, or in the system directory when none is set.
std::string NodeMessagePath() {
  std::string dir = util::Trim(core::RaConfig().SemaphoreDir());
  dir = dir.empty() ? core::Lib.RaSystemDir : util::AddBackslash(dir);
  return dir + "NODE" + std::to_string(core::Lib.NodeNumber) + ".RA";
}

// The text lines of the file as a text reader sees them: CR LF, CR or LF ends a line, ^Z the
// text; a line keeps its first 255 characters.
std::vector<std::string> TextLines(const std::string& data) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (line.size() < kMaxLine) line.push_back(c);
  }
  if (open) lines.push_back(line);
  return lines;
}

// The file's bytes (at most kMaxFile); false when it cannot be opened.
bool ReadMessageFile(const std::string& path, std::string& data) {
  int fd = platform::OpenFile(path, platform::Access::Read, platform::Share::DenyWrite);
  if (fd < 0) return false;
  char buf[4096];
  long n;
  while (long(data.size()) < kMaxFile && (n = platform::ReadBytes(fd, buf, sizeof buf)) > 0)
    data.append(buf, size_t(n));
  platform::CloseFile(fd);
  return true;
}

// Waits for the caller's Enter or a stop key as a read of the door's own, so what the guard or
// the sysop writes meanwhile is no foreign text; the message's filter goes on where it was.
// True for Enter.
bool WaitForEnter() {
  const ForeignTextState held = foreignText;
  output.ForeignText = false;
  const bool enter = DoorReadKeyFrom(std::string("\r") + kMessageStopKeys) == '\r';
  output.ForeignText = true;
  foreignText = held;
  return enter;
}

// Writes one line of a message, waiting for Enter at each ^A while waits are left (the filter
// drops the others). A 01h among the parameters of an AVATAR command (a colour, a position, a
// count) is no ^A. S at a wait stops the message.
void WriteWaitingAtCodes(const std::string& line, int& waitsLeft) {
  const std::string_view text(line);
  size_t from = 0;
  for (size_t at = 0; at < text.size();) {
    if (size_t n = AvatarCommandLength(text.substr(at))) {
      at += n;
      continue;
    }
    if (text[at] != kWaitCode) {
      ++at;
      continue;
    }
    Write(text.substr(from, at - from));
    from = ++at;
    if (foreignText.stopped || link::fossil.CharsSent >= foreignText.sendLimit) return;
    if (waitsLeft <= 0) continue;
    --waitsLeft;
    if (!WaitForEnter()) {
      foreignText.stopped = true;
      return;
    }
  }
  Write(text.substr(from));
}

// Shows one message as foreign text, with its own stop keys and output bound; the channel's
// settings come back afterwards, also when the door ends in the middle.
void ShowMessage(const std::string& data) {
  struct Settings {
    bool foreign = output.ForeignText;
    ForeignTextState state = foreignText;
    ~Settings() {
      output.ForeignText = foreign;
      foreignText = state;
    }
  };
  bool stopped = false;
  {
    Settings saved;
    output.ForeignText = true;
    foreignText.sendLimit = link::fossil.CharsSent + kMaxMessageOutput;
    foreignText.stopKeys = kMessageStopKeys;
    foreignText.stopped = false;
    int waitsLeft = kMaxMessageWaits;
    for (const std::string& line : TextLines(data)) {
      if (foreignText.stopped || link::fossil.CharsSent >= foreignText.sendLimit) break;
      WriteWaitingAtCodes(line, waitsLeft);
      if (foreignText.stopped) break;
      WriteLn();
    }
    stopped = foreignText.stopped;
  }
  // What the line still holds of a message the caller stopped is thrown away; the clear after
  // the message puts both screens right.
  if (stopped && !core::Lib.LocalMode) link::PurgeOutput();
}

}  // namespace

// Shows this node's waiting message files one after the other, each followed by a clear.
void ShowNodeMessages() {
  if (screenControl.showingNodeMessages || !core::RaConfig().MultiLine()) return;
  struct Showing {
    Showing() { screenControl.showingNodeMessages = true; }
    ~Showing() { screenControl.showingNodeMessages = false; }
  } showing;
  for (;;) {
    const std::string path = platform::MapPath(NodeMessagePath());
    std::string data;
    if (!ReadMessageFile(path, data)) return;
    const bool deleted = platform::DeleteFile(path);
    if (!deleted) {
      // One that cannot be deleted is shown once, not at every clear.
      const size_t id = std::hash<std::string>{}(data) | 1;
      if (screenControl.shownUndeletable == id) return;
      screenControl.shownUndeletable = id;
    }
    ShowMessage(data);
    DoorClrScr();   // clears only: messages are being shown
    if (!deleted) return;
  }
}

}  // namespace bixo::door::console
