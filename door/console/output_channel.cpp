// The output unit: the handler that every write of the program ends in. It centres a line that
// starts with the centring code, checks the stop keys, and takes each byte through the AVATAR
// stage, the text-code expander, the line and the ANSI stage; then it polls the keys once.
#include <bixo/door/console/output_channel.h>
#include "door/console/output_channel_internal.h"

#include <cctype>

#include "door/console/console_hooks.h"
#include "door/console/foreign_text.h"
#include "door/console/door_delay_internal.h"
#include "door/console/key_input_internal.h"
#include <bixo/door/console/screen_control.h>
#include "door/console/terminal_stages.h"
#include "door/core/library_state_internal.h"
#include "door/link/fossil.h"
#include "platform/screen.h"
#include "platform/module_state.h"

namespace bixo::door::console {

OutputState output;
BIXO_STATE_RESET(output, ResetOutputState);

namespace {

constexpr char kBacktick = '`';

// Hands the statement's pending bytes to the unit handler as one unit.
void Transfer() {
  std::string unit;
  unit.swap(output.pending);
  OutputUnit(unit);
}

// Whether output can be stopped, whether it is, and whether k stops it.
bool StopKeysArmed() { return !output.StopKeys.empty(); }
bool OutputStopped() { return StopKeysArmed() && output.StopKeys[0] == '\0'; }
bool IsStopKey(uint8_t k) { return output.StopKeys.find(char(k)) != std::string::npos; }

// Marks the output as stopped (NUL in front of the stop keys).
void StopOutput() {
  output.StopKeys.insert(output.StopKeys.begin(), '\0');
  if (output.StopKeys.size() > 255) output.StopKeys.pop_back();
}

// Reads a waiting key, if any: a stop key is put back where it came from and gives true;
// an extended key (read whole) or any other key is dropped.
bool TakeStopKey() {
  if (!DoorKeyPressed()) return false;
  uint8_t k = DoorReadKey();
  if (k == 0) {
    DoorReadKey();
    return false;
  }
  if (!IsStopKey(k)) return false;
  UnreadKey(k);
  return true;
}

// During output: a stop key among the waiting keys stops the output.
void CheckStopKey() {
  if (TakeStopKey()) StopOutput();
}

// Characters that belong to a backtick code after the backtick.
bool BacktickCodeChar(char c) {
  c = char(std::toupper(uint8_t(c)));
  return c == '$' || c == '+' || c == ',' || c == '-' || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'H') || c == 'L' || c == 'P' || c == 'S' || c == 'X' || c == 'Y';
}

// Replaces every ctl code (ctl, the dots of its field width and its code character) by what it
// yields; the expansion itself is not searched again.
void ExpandCodes(std::string& s, char ctl) {
  size_t pos = 0;
  while ((pos = s.find(ctl, pos)) != std::string::npos) {
    size_t code = pos + 1;
    while (code < s.size() && s[code] == '.') ++code;
    if (code >= s.size()) {
      s.erase(pos);
      break;
    }
    // A field width makes the field exactly that wide (only the length matters here).
    const size_t dots = code - pos - 1;
    std::string e = dots ? std::string(dots > 255 ? 255 : dots, ' ')
                         : HookTextCodeExpansion(uint8_t(ctl), uint8_t(s[code]));
    s.replace(pos, code + 1 - pos, e);
    pos += e.size();
  }
}

}  // namespace

// Nothing installed, nothing pending, no stop keys, backtick codes on.
void ResetOutputState() {
  RemoveDoorOutput();
  output = OutputState{};
  ResetForeignText();
}

// The start column of a centred unit, 0 when the unit is not centred.
int CentringColumn(std::string_view unit) {
  if (!output.BacktickCodes || unit.size() < 3 || unit[0] != kBacktick ||
      std::toupper(uint8_t(unit[1])) != 'C' || unit[2] != ':')
    return 0;
  std::string s(unit);
  size_t pos = 0;
  while ((pos = s.find(kBacktick, pos)) != std::string::npos) {
    s.erase(pos, 1);
    size_t end = pos;
    while (end < s.size() && BacktickCodeChar(s[end])) ++end;
    if (end < s.size() && s[end] == ':') ++end;
    s.erase(pos, end - pos);
  }
  ExpandCodes(s, '\x06');
  ExpandCodes(s, '\x0B');
  if (size_t lf = s.find('\n'); lf != std::string::npos) s.erase(lf);
  if (size_t cr = s.find('\r'); cr != std::string::npos) s.erase(cr);
  int n = int(s.size());
  return n <= 80 ? 41 - n / 2 : 1;
}

namespace {

// Whether foreign text was stopped or has used up the output it may make.
bool ForeignSpent() {
  return output.ForeignText &&
         (foreignText.stopped ||
          (foreignText.sendLimit != 0 && link::fossil.CharsSent >= foreignText.sendLimit));
}

// At the start of a unit of foreign text: a stop key among the waiting keys stops it.
void CheckForeignStopKey() {
  if (!output.ForeignText || foreignText.stopKeys.empty() || ForeignSpent() || output.closing)
    return;
  if (TakeWaitingKey(foreignText.stopKeys)) foreignText.stopped = true;
}

// What of the joined text may go on: all of the door's own; of foreign text what its filter
// (started afresh when such a text begins) lets pass.
void FilterJoined(std::string& joined) {
  if (output.ForeignText != foreignText.filtering) {
    foreignText.filter = ForeignFilter{};
    foreignText.filtering = output.ForeignText;
  }
  if (!output.ForeignText) return;
  std::string out;
  for (char c : joined) FilterForeignByte(foreignText.filter, uint8_t(c), out);
  joined.swap(out);
}

}  // namespace

// One output unit: centring, then every byte to both screens, then one key poll.
void OutputUnit(std::string_view unitIn) {
  const std::string unit(unitIn);   // the private copy: writes from inside go their own way
  if (int col = CentringColumn(unit)) DoorGotoXY(uint8_t(col), uint8_t(platform::WhereY()));
  CheckForeignStopKey();
  for (char ch : unit) {
    if (OutputStopped() || ForeignSpent()) continue;
    if (StopKeysArmed() && !output.closing) CheckStopKey();
    // A caller without AVATAR gets no AVATAR codes of foreign text: their parameter bytes
    // would reach its terminal raw (an ESC among them, say).
    std::string passed = output.ForeignText && !core::Lib.AvatarMode
                             ? std::string(1, ch)
                             : AvatarStage(uint8_t(ch));
    std::string joined;
    for (char p : passed) joined += HookExpandTextCode(uint8_t(p));
    FilterJoined(joined);
    if (joined.empty()) continue;
    // The deadline is looked at once for the unit (a clock read per byte was a tenth of an
    // idle frame); a code that waits within the unit sends what is queued first.
    link::RemoteQueue(joined);
    for (char j : joined) AnsiStage(uint8_t(j));
  }
  link::RemoteFlushWhenDue();
  if (!output.closing) DoorKeyPressed();
}

// Writes text as one statement: 128-byte pieces, each a unit, and the rest at the end.
void Write(std::string_view s) {
  if (!output.installed) {
    platform::ConsoleWrite(s);
    return;
  }
  for (char c : s) {
    output.pending.push_back(c);
    if (output.pending.size() >= kUnitSize) Transfer();
  }
  Transfer();
}

namespace {
bool ControlByte(uint8_t c) { return c < 32 || c == 127; }
}  // namespace

// Printable runs through Write with centring codes off; control bytes as their glyph locally and
// through the line's glyph path (no code stage sees them) to the caller.
void WriteStoredText(std::string_view s) {
  if (!output.installed) {
    for (char c : s) platform::ConsoleWriteGlyph(uint8_t(c));
    return;
  }
  const bool codes = output.BacktickCodes;
  output.BacktickCodes = false;
  size_t run = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && !ControlByte(uint8_t(s[i]))) continue;
    if (i > run) Write(s.substr(run, i - run));
    if (i < s.size() && !OutputStopped()) {
      link::RemoteSendGlyph(uint8_t(s[i]));
      platform::ConsoleWriteGlyph(uint8_t(s[i]));
    }
    run = i + 1;
  }
  output.BacktickCodes = codes;
}

// One character as a statement.
void WriteChar(uint8_t c) { Write(std::string_view(reinterpret_cast<const char*>(&c), 1)); }

// A number in decimal.
void WriteNum(int32_t n) { Write(std::to_string(n)); }

// Text and a line end (CR LF) as one statement.
void WriteLn(std::string_view s) {
  std::string line(s);
  line += "\r\n";
  Write(line);
}

// Arms the stop keys; the caller's output so far is sent first.
void SetStopKeys(std::string_view k) {
  output.StopKeys.assign(k.substr(0, 255));
  if (!core::Lib.LocalMode) link::DrainOutput();
}

// Whether a stop key was hit (or, without stop keys, whether any key waits); never waits.
bool StopKeyHit() {
  if (!StopKeysArmed()) return DoorKeyPressed();
  if (OutputStopped()) return true;
  return TakeStopKey();
}

// Waits for a stop key, throws away what the line still holds, disarms the stop keys.
uint8_t WaitStopKey() {
  while (!StopKeyHit()) door::console::ReleaseTimeSlice();
  uint8_t k = DoorReadKey();
  if (!core::Lib.LocalMode) link::PurgeOutput();
  output.StopKeys.clear();
  return k;
}

// The door's two settings of the channel.
void SetBacktickCodes(bool on) { output.BacktickCodes = on; }
bool BacktickCodes() { return output.BacktickCodes; }
void SetForeignText(bool on) { output.ForeignText = on; }

}  // namespace bixo::door::console
