// The telnet filter on the caller's bytes, with or without the door's opening offer. Whatever
// comes in: no more bytes come out than went in, every answer is a whole IAC verb option
// triple, never more answers than requests; and the input taken as a payload, escaped as the
// door sends it (CR as CR NUL), comes back unchanged.
#include "door/link/telnet.h"
#include "tests/fuzz/fuzz_support.h"

using namespace bixo::door::link;
using namespace bixo::door::link::telnet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TelnetState s;
  std::string out, replies, offer;
  if (size > 0 && (data[0] & 1)) TelnetOffer(s, offer);  // half the runs start as the door does
  size_t verbs = 0;
  for (size_t i = 0; i < size; ++i) {
    if (i + 1 < size && data[i] == kIac && data[i + 1] >= kWill && data[i + 1] <= kDont) ++verbs;
    int b = TelnetReceive(s, data[i], replies);
    FUZZ_CHECK(b >= -1 && b <= 255, std::to_string(b));
    if (b >= 0) out.push_back(char(b));
  }
  FUZZ_CHECK(out.size() <= size, "");
  FUZZ_CHECK(replies.size() % 3 == 0, fuzz::Visible(replies));
  for (size_t i = 0; i < replies.size(); i += 3) {
    FUZZ_CHECK(uint8_t(replies[i]) == kIac, fuzz::Visible(replies));
    FUZZ_CHECK(uint8_t(replies[i + 1]) >= kWill && uint8_t(replies[i + 1]) <= kDont,
               fuzz::Visible(replies));
  }
  FUZZ_CHECK(replies.size() / 3 <= verbs, fuzz::Visible(replies));

  std::string wire;
  for (size_t i = 0; i < size; ++i) {
    TelnetEscape(data[i], wire);
    if (data[i] == '\r') wire.push_back('\0');
  }
  TelnetState fresh;
  std::string back, rep;
  for (char c : wire) {
    int b = TelnetReceive(fresh, uint8_t(c), rep);
    if (b >= 0) back.push_back(char(b));
  }
  FUZZ_CHECK(back == std::string(reinterpret_cast<const char*>(data), size), fuzz::Visible(back));
  FUZZ_CHECK(rep.empty(), fuzz::Visible(rep));
  return 0;
}
