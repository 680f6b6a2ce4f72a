// The window comes back whole after every piece, the cursor stays inside it, and the collecting
// state of both stages stays within its limits.
#include "tests/fuzz/stage_target.h"

#include <string>

#include <bixo/door/console/output_channel.h>
#include "door/console/terminal_stages.h"
#include <bixo/door/texts/text_codes.h>
#include "platform/screen.h"
#include "door/console/output_channel_internal.h"
#include "door/texts/text_codes_internal.h"

namespace fuzz {

using namespace bixo::door::console;

// Writes the input in pieces and checks the window, the cursor and the stages after each.
void FuzzStages(Graphics graphics, const uint8_t* data, size_t size) {
  Input in(data, size);
  StartConsole(graphics);
  // Another caller's text expands every code but waits for nothing; or no text codes at all.
  if (in.Byte() & 1) output.ForeignText = true;
  else bixo::door::texts::textCodes.RaTextCodes = false;
  while (!in.Empty()) {
    std::string unit = in.Take(1 + in.Byte());
    Write(unit);
    CheckScreen("after a piece");
    const bixo::platform::ScreenState& s = bixo::platform::screen;
    FUZZ_CHECK(s.winLeft == 1 && s.winTop == 1 && s.winRight == 80 && s.winBottom == 25,
               Visible(unit));
    FUZZ_CHECK(stages.AvatarSeq.size() < kAvatarSeqMax, std::to_string(stages.AvatarSeq.size()));
    FUZZ_CHECK(stages.AnsiParamIndex <= kAnsiMaxParams + 1, std::to_string(stages.AnsiParamIndex));
    FUZZ_CHECK(stages.repeatDepth == 0, std::to_string(stages.repeatDepth));
    FUZZ_CHECK(stages.AnsiSavedX >= 1 && stages.AnsiSavedX <= 80 && stages.AnsiSavedY >= 1 &&
                   stages.AnsiSavedY <= 25,
               std::to_string(stages.AnsiSavedX) + "," + std::to_string(stages.AnsiSavedY));
    LineSent().clear();
  }
  StopConsole();
}

}  // namespace fuzz
