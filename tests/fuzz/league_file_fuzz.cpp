// A league file from the input, as it could arrive in the secure inbound: the first byte says
// whether the rest goes as it is or with a right checksum line added (so the fields behind the
// checksum are reached). A file that reads is written back in the same form; the board takes it
// in only when it is of its league, from one of its members and newer than what it keeps, and
// then keeps nothing that could act on a screen or break a line of its own state file; any other
// verdict leaves what it keeps as it was. The state written then reads back the same.
#include <cstdio>

#include "game/league_file.h"
#include "game/league_inbound.h"
#include "game/league_setting.h"
#include "game/league_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A name that the screen and the state file take as plain text.
bool Plain(const std::string& s) {
  for (char c : s)
    if (uint8_t(c) < 32 || uint8_t(c) == 127 || c == '`') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const bool reseal = in.Byte() & 1;
  std::string bytes = in.Rest();
  if (reseal) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", unsigned(game::Crc32(bytes)));
    bytes += std::string("crc ") + crc + "\n";
  }
  game::LeagueFile f;
  const game::LeagueParse p = game::ParseLeagueFile(bytes, f);
  if (p == game::LeagueParse::Ok) {
    FUZZ_CHECK(f.entries.size() <= game::kLeagueEntries, std::to_string(f.entries.size()));
    game::LeagueFile again;
    FUZZ_CHECK(game::ParseLeagueFile(game::WriteLeagueFile(f), again) == game::LeagueParse::Ok,
               fuzz::Visible(game::WriteLeagueFile(f)));
    FUZZ_CHECK(again == f, fuzz::Visible(game::WriteLeagueFile(f)));
  }

  game::LeagueSetting s;
  std::string why;
  FUZZ_CHECK(game::ParseLeagueSetting("league Snelle Typers\naddress 2:280/1\nboard De Zolder\n"
                                      "member 2:280/2\nmember 3:633/5.1\noutbound /o\ninbound /i\n",
                                      s, why),
             why);
  game::LeagueKept kept;
  kept.league = s.league;
  kept.boards.push_back({{3, 633, 5, 1}, 20261222000000, "Het Zuiden", {{"Karel", 300, "2026-11-30"}}});
  const game::LeagueKept before = kept;
  const game::LeagueIntake verdict = game::TakeInLeagueBytes(bytes, s, kept, UINT64_MAX);
  FUZZ_CHECK(Plain(verdict.why), fuzz::Visible(verdict.why));
  if (verdict.verdict != game::LeagueVerdict::Taken) {
    FUZZ_CHECK(kept == before, "a refused file changed what is kept");
  } else {
    FUZZ_CHECK(p == game::LeagueParse::Ok && f.league == s.league, fuzz::Visible(bytes));
    FUZZ_CHECK(game::KnownLeagueSender(s, f.from), game::FormatFtnAddress(f.from));
    FUZZ_CHECK(kept.boards.size() <= 2, std::to_string(kept.boards.size()));
    for (const game::LeagueBoard& b : kept.boards) {
      FUZZ_CHECK(Plain(b.name), fuzz::Visible(b.name));
      for (const game::LeagueEntry& e : b.entries) FUZZ_CHECK(Plain(e.name), fuzz::Visible(e.name));
    }
  }
  FUZZ_CHECK(game::ParseLeagueKept(game::WriteLeagueKept(kept), s.league) == kept,
             fuzz::Visible(game::WriteLeagueKept(kept)));
  return 0;
}
