// DoorLineInput fed a key stream: the field's width, the initial text, the allowed and exit
// keys and the three settings come from the input, then the keys (Enter, an exit key, ends it
// when the keys run out). The text never grows past the field, holds only allowed characters
// (typed ones, or the initial text's), never a backtick while backtick codes are on, the exit
// code is an exit key or a special code, the cursor ends inside the field, and the local screen
// stays whole.
#include <algorithm>

#include <bixo/door/console/line_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_env.h"
#include "door/console/output_channel_internal.h"

using namespace bixo::door::console;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  fuzz::StartConsole((flags & 1) ? fuzz::Graphics::Avatar
                     : (flags & 32) ? fuzz::Graphics::Plain : fuzz::Graphics::Ansi);
  SetLineInputSettings({bool(flags & 2), bool(flags & 4), bool(flags & 8)});
  output.BacktickCodes = !(flags & 16);
  // The program places its fields on the screen with room for the cursor after a full field:
  // a field that reaches column 80 wraps a plain caller's cursor to the next row.
  const uint8_t maxLen = uint8_t(1 + in.Byte() % 79);
  const uint8_t x = uint8_t(1 + in.Byte() % (80 - maxLen)), y = uint8_t(1 + in.Byte() % 25);
  // The initial text and the characters that may be typed are the program's: printable ones
  // (a program that lets Enter be typed into the text has its own line ends to blame), and no
  // backtick in a text that is drawn while backtick codes are on.
  std::string initial = in.Take(in.Byte() % (maxLen + 1));
  for (char& c : initial)
    if (uint8_t(c) < 32 || (c == '`' && output.BacktickCodes)) c = '.';
  const uint8_t lo = std::max<uint8_t>(32, in.Byte()), hi = std::max<uint8_t>(32, in.Byte());
  KeySet allowed = KeyRange(std::min(lo, hi), std::max(lo, hi));
  KeySet exits = Keys("\r");
  for (char c : in.Take(in.Byte() % 8)) exits.set(uint8_t(c));
  char fill = char(in.Byte());
  if (uint8_t(fill) < 32 || (fill == '`' && output.BacktickCodes)) fill = ' ';
  const std::string keys = in.Rest();
  bixo::platform::ScriptKeys(keys + "\r");
  DoorGotoXY(x, y);
  const int startX = bixo::platform::WhereX(), startY = bixo::platform::WhereY();
  const int bottom = bixo::platform::screen.winBottom;
  bixo::util::LenString text = initial;
  const std::string before = text;
  uint8_t exitCode = 0;
  int code = testenv::RunUntilHalt([&] { exitCode = DoorLineInput(text, maxLen, allowed, exits, fill); });
  const std::string got = text;
  fuzz::CheckScreen("after the input");
  // The keys come from the local keyboard, so the sysop's keys among them may bring the status
  // line up and the window with the field's row under it; else the cursor stays in the field.
  if (code < 0) {
    FUZZ_CHECK(exits.test(exitCode) || exitCode <= kLineExitFieldFull, std::to_string(exitCode));
    if (bixo::platform::screen.winBottom == bottom) {
      FUZZ_CHECK(bixo::platform::WhereY() == startY, "the cursor left the field's row");
      const int fieldEnd = startX + maxLen;
      FUZZ_CHECK(bixo::platform::WhereX() >= startX && bixo::platform::WhereX() <= fieldEnd,
                 std::to_string(bixo::platform::WhereX()) + " in " + std::to_string(startX) + ".." + std::to_string(fieldEnd));
    }
  }
  if (got != before) {
    FUZZ_CHECK(got.size() <= maxLen, std::to_string(got.size()));
    for (char c : got)
      FUZZ_CHECK(allowed.test(uint8_t(c)) || before.find(c) != std::string::npos,
                 fuzz::Visible(got));
    if (output.BacktickCodes)
      FUZZ_CHECK(got.find('`') == std::string::npos || before.find('`') != std::string::npos,
                 fuzz::Visible(got));
  }
  fuzz::StopConsole();
  return 0;
}
