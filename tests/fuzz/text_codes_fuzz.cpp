// The text-code expander, with a session record built from the input: the text goes through the
// output channel as the door's own text or as another caller's. Input: a flags byte (bit 0:
// another caller's text; bit 1: AVATAR, else ANSI; bit 2: backtick codes off), a count of record
// patches (each an offset, a length and that many bytes into EXITINFO.BBS's record), then the
// text in pieces (a length byte, the piece). Another caller's text never waits or acts: the
// clock stands still and no key is read. Every field fills exactly the width it was given, and
// the screen stays whole.
#include <algorithm>

#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include <bixo/door/texts/file_display.h>
#include <bixo/door/texts/text_codes.h>
#include <bixo/platform/clock.h>
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_env.h"
#include "door/texts/file_display_internal.h"
#include "door/console/output_channel_internal.h"
#include "door/texts/text_codes_internal.h"

using namespace bixo::door;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const bool foreign = flags & 1;
  fuzz::StartConsole(flags & 2 ? fuzz::Graphics::Avatar : fuzz::Graphics::Ansi);
  auto& rec = core::WritableExitInfo().bytes;
  for (int n = in.Byte() % 16; n > 0; --n) {
    size_t at = in.U16() % rec.size();
    std::string b = in.Take(in.Byte() % 64);
    std::copy_n(b.begin(), std::min(b.size(), rec.size() - at), rec.begin() + at);
  }
  console::output.BacktickCodes = !(flags & 4);
  // The door's own text may show files; these tests keep it to files in the sandbox, where
  // there are none, and to displays that do not wait at a more prompt.
  texts::textCodes.CodeFilePaging = false;
  std::vector<std::string> pieces;
  size_t waits = 0;
  while (!in.Empty()) {
    std::string p = in.Take(1 + in.Byte());
    if (!foreign) p.erase(std::remove_if(p.begin(), p.end(), [](char c) { return c == '/' || c == '\\'; }), p.end());
    waits += size_t(std::count(p.begin(), p.end(), '\x01'));
    pieces.push_back(p);
  }
  // Each ^A of the door's own text waits for Enter: the caller has typed them all already.
  if (!foreign) {
    if (waits > 200) return fuzz::StopConsole(), 0;
    console::PushKeys(console::keys.LocalKeyRing, std::string(waits, '\r'));
  }
  const uint32_t ticks = bixo::platform::BiosTicks();
  const int pendingKeys = console::keys.LocalKeyRing.Pending();
  console::output.ForeignText = foreign;
  // The door's own text may end it (its time runs out while it waits); another caller's never.
  const std::vector<int> fds = fuzz::OpenDescriptors();
  const int code = testenv::RunUntilHalt([&] {
    for (const std::string& p : pieces) {
      console::Write(p);
      fuzz::CheckScreen("after a piece");
      FUZZ_CHECK(texts::textCodes.own.backtick.size() <= 10 && texts::textCodes.foreign.backtick.size() <= 10,
                 fuzz::Visible(p));
      fuzz::LineSent().clear();
    }
  });
  fuzz::CheckDescriptors(fds, code >= 0);
  if (code >= 0) {
    FUZZ_CHECK(!foreign, "another caller's text ended the door: " + std::to_string(code));
    return fuzz::StopConsole(), 0;
  }
  if (foreign) {
    FUZZ_CHECK(bixo::platform::BiosTicks() == ticks, "another caller's text waited");
    FUZZ_CHECK(console::keys.LocalKeyRing.Pending() == pendingKeys, "another caller's text read a key");
  }
  console::output.ForeignText = false;
  FUZZ_CHECK(texts::fileDisplay.depth == 0 && !texts::fileDisplay.FileDisplayActive, "display left open");

  // Every field under every width the record gives.
  const uint16_t width = uint16_t(data[0]) * 2;
  for (uint8_t ctl : {uint8_t(0x06), uint8_t(0x0B)})
    for (int code = 32; code < 128; ++code) {
      std::string e = texts::TextCodeExpansion(ctl, uint8_t(code), width);
      const uint16_t w = std::min<uint16_t>(width, texts::kMaxFieldWidth);
      if (w) FUZZ_CHECK(e.size() == w, std::to_string(code) + ": " + fuzz::Visible(e));
      else FUZZ_CHECK(e.size() <= 255, std::to_string(code));
    }
  fuzz::StopConsole();
  return 0;
}
