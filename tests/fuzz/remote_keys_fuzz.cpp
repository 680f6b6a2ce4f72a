// The remote key translation: the caller's bytes arrive in bursts, and whenever the door waits
// for the next one (after ESC) the fake clock moves on by the wait, and the next burst comes.
// Input: a burst header (low nibble: bytes in the burst; bit 4: drain the key ring after it)
// then the burst's bytes, again and again. No byte is taken while the ring is full, every NUL
// in the ring is followed by its code, nothing is invented beyond what an escape adds, and the
// translation always moves on.
#include "door/console/key_input_internal.h"
#include <bixo/platform/clock.h>
#include "tests/fuzz/fuzz_support.h"
#include "platform/clock_internal.h"

using namespace bixo::door::console;

namespace {
std::string line;
size_t pos = 0, available = 0;
size_t sleeps = 0;
bool Ready() { return pos < available; }
uint8_t Receive() {
  FUZZ_CHECK(pos < available, "received with nothing ready");
  return uint8_t(line[pos++]);
}
void Sleep(unsigned ms) {
  ++sleeps;
  bixo::platform::AdvanceFakeClockMs(ms);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartConsole(fuzz::Graphics::Ansi);
  fuzz::Input in(data, size);
  std::vector<std::pair<size_t, bool>> bursts;  // end of each burst in line, drain after it
  line.clear();
  while (!in.Empty()) {
    uint8_t h = in.Byte();
    line += in.Take(h & 15);
    bursts.push_back({line.size(), (h & 16) != 0});
  }
  pos = available = 0;
  sleeps = 0;
  keys.source.CharReady = Ready;
  keys.source.Receive = Receive;
  keys.source.Sleep = Sleep;
  size_t next = 0, polls = 0;
  bool drain = true;
  while (pos < line.size()) {
    if (pos == available && next < bursts.size()) {
      available = bursts[next].first;
      drain = bursts[next].second;
      ++next;
    }
    size_t before = pos;
    int pendingBefore = keys.RemoteKeyRing.Pending();
    TakeRemoteKey();
    int pending = keys.RemoteKeyRing.Pending();
    FUZZ_CHECK(pending <= kRingLimit - 1 + 4, std::to_string(pending));
    if (pendingBefore >= kRingLimit) FUZZ_CHECK(pos == before, "taken while full");
    // At most ESC [ NUL code come from four bytes; a single byte adds at most two.
    FUZZ_CHECK(pending - pendingBefore <= 4, std::to_string(pending - pendingBefore));
    if (drain || pending >= kRingLimit) {
      while (!keys.RemoteKeyRing.Empty()) {
        uint8_t k = keys.RemoteKeyRing.buf[keys.RemoteKeyRing.readIndex++];
        if (k == 0) {
          FUZZ_CHECK(!keys.RemoteKeyRing.Empty(), "extended key without its code");
          ++keys.RemoteKeyRing.readIndex;
        }
      }
    }
    FUZZ_CHECK(++polls <= bursts.size() + 4 * line.size() + 8, "translation stuck");
  }
  // Each escape waits about 100 ms at the most.
  FUZZ_CHECK(sleeps <= 10 * line.size() + 10, std::to_string(sleeps));
  keys.source = RemoteByteSource{};
  fuzz::StopConsole();
  return 0;
}
