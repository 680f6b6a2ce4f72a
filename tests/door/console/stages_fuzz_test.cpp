// Random bytes, a few hundred thousand, through the ANSI and AVATAR stages (by way of the
// output channel) and through the remote key translation. Nothing may crash or hang, the
// cursor stays on the screen inside the window, the window comes back whole after every
// scroll command, and the collecting state stays within its limits. Deterministic: a fixed
// seed, so a failure repeats.
#include <cctype>
#include <random>
#include <string_view>

#include "console_fixture.h"
#include <bixo/platform/clock.h>
#include "door/console/key_input_internal.h"
#include "door/console/output_channel_internal.h"

using namespace consoletest;
using namespace bixo::door::console;

namespace {

// Bytes that matter to the stages come often; the rest is any byte.
uint8_t InterestingByte(std::mt19937& rng) {
  static const uint8_t kHot[] = {0x1b, '[', ';', '0', '1', '2', '5', '9', 'H', 'A', 'B', 'C',
                                 'D', 'J', 'K', 'L', 'M', 'm', 's', 'u', 'f', 0x16, 0x19, 0x0c,
                                 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xff, 0x50};
  uint32_t r = rng();
  if (r % 3 == 0) return uint8_t(rng());
  return kHot[(r >> 8) % sizeof kHot];
}

void CheckScreenInvariants(const char* where, size_t i) {
  const bixo::platform::ScreenState& s = bixo::platform::screen;
  ASSERT_EQ(s.winLeft, 1) << where << " at " << i;
  ASSERT_EQ(s.winTop, 1) << where << " at " << i;
  ASSERT_EQ(s.winRight, 80) << where << " at " << i;
  ASSERT_EQ(s.winBottom, 25) << where << " at " << i;
  ASSERT_GE(s.cursorX, 1) << where << " at " << i;
  ASSERT_LE(s.cursorX, 80) << where << " at " << i;
  ASSERT_GE(s.cursorY, 1) << where << " at " << i;
  ASSERT_LE(s.cursorY, 25) << where << " at " << i;
  ASSERT_LT(stages.AvatarSeq.size(), kAvatarSeqMax) << where << " at " << i;
  ASSERT_LE(stages.AnsiParamIndex, kAnsiMaxParams + 1) << where << " at " << i;
  ASSERT_EQ(stages.repeatDepth, 0) << where << " at " << i;
}

// Another caller's text on an ANSI line: every ESC the caller gets starts a sequence the local
// stage draws, and no byte asks for an answerback or switches the character set.
::testing::AssertionResult OnlyDrawnSequences(const std::string& sent) {
  for (size_t i = 0; i < sent.size(); ++i) {
    const uint8_t c = uint8_t(sent[i]);
    if (c == 0x05 || c == 0x0e || c == 0x0f)
      return ::testing::AssertionFailure() << "control " << int(c) << " in " << Visible(sent);
    if (c != 0x1b) continue;
    size_t j = i + 1;
    bool ok = j < sent.size() && sent[j] == '[';
    for (++j; ok && j < sent.size() && (std::isdigit(uint8_t(sent[j])) || sent[j] == ';');) ++j;
    constexpr std::string_view kFinals = "HfABCDJKLMmsu";
    ok = ok && j < sent.size() && kFinals.find(sent[j]) != std::string_view::npos;
    if (!ok) return ::testing::AssertionFailure() << "sequence at " << i << " in " << Visible(sent);
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ConsoleTest, RandomOutputThroughBothStages) {
  for (Caller caller : {Caller::Ansi, Caller::Avatar}) {
    StartDoor(caller);
    // As another caller's text: every code is expanded but none waits or opens anything.
    output.ForeignText = true;
    std::mt19937 rng(caller == Caller::Ansi ? 1234u : 5678u);
    const size_t kBytes = 150000;
    size_t i = 0;
    while (i < kBytes) {
      std::string unit;
      size_t len = 1 + rng() % 200;
      for (size_t k = 0; k < len; ++k) unit.push_back(char(InterestingByte(rng)));
      Write(unit);
      i += len;
      CheckScreenInvariants("output", i);
      if (HasFatalFailure()) return;
      if (caller == Caller::Ansi) {
        ASSERT_TRUE(OnlyDrawnSequences(Sent())) << "at " << i;
      }
      Sent().clear();
    }
  }
}

TEST_F(ConsoleTest, RandomBytesStraightIntoTheAnsiStage) {
  StartDoor(Caller::Ansi);
  std::mt19937 rng(99);
  for (size_t i = 0; i < 200000; ++i) {
    AnsiStage(InterestingByte(rng));
    if (i % 97 == 0) {
      CheckScreenInvariants("ansi", i);
      if (HasFatalFailure()) return;
    }
  }
}

// The line: random bytes, arriving in bursts with pauses between them.
std::mt19937 lineRng(4321);
std::string lineBytes;
size_t linePos = 0;
size_t lineAvailable = 0;
bool FuzzReady() { return linePos < lineAvailable; }
uint8_t FuzzReceive() { return uint8_t(lineBytes[linePos++]); }

TEST_F(ConsoleTest, RandomBytesThroughTheRemoteKeyTranslation) {
  StartDoor(Caller::Ansi);
  lineBytes.clear();
  for (int i = 0; i < 200000; ++i) {
    uint32_t r = lineRng();
    static const char kHot[] = {0x1b, '[', 'A', 'B', 'Z', 0, 0x16, 0x7f, 1, 3};
    lineBytes.push_back(r % 2 ? kHot[(r >> 4) % sizeof kHot] : char(lineRng()));
  }
  linePos = lineAvailable = 0;
  keys.source.CharReady = FuzzReady;
  keys.source.Receive = FuzzReceive;
  size_t polls = 0;
  while (linePos < lineBytes.size()) {
    if (linePos == lineAvailable)
      lineAvailable = std::min(lineBytes.size(), lineAvailable + 1 + lineRng() % 40);
    size_t before = linePos;
    int pendingBefore = keys.RemoteKeyRing.Pending();
    TakeRemoteKey();
    int pending = keys.RemoteKeyRing.Pending();
    ASSERT_LE(pending, kRingLimit - 1 + 4);   // ESC [ NUL code adds four bytes at the most
    if (pendingBefore >= kRingLimit) {
      ASSERT_EQ(linePos, before) << "taken while full";
    }
    // Drain sometimes, sometimes let it fill up.
    if (lineRng() % 4 != 0) {
      while (!keys.RemoteKeyRing.Empty()) {
        uint8_t k = keys.RemoteKeyRing.buf[keys.RemoteKeyRing.readIndex++];
        if (k == 0) {
          ASSERT_FALSE(keys.RemoteKeyRing.Empty()) << "extended key without its code";
          ++keys.RemoteKeyRing.readIndex;
        }
      }
    }
    ASSERT_LT(++polls, 10 * lineBytes.size()) << "translation stuck";
  }
}

}  // namespace
