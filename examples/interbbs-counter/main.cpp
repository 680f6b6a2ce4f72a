// interbbs-counter: counts the callers of every board of a league; the boards' mailers carry
// each board's count to the others. COUNTER_LEAGUE names the InterBBS setting.
#include <bixo/bixo.h>

#include <map>
#include <sstream>

using namespace bixo::door;
namespace ib = bixo::door::interbbs;

// The one line of the door's own in a packet: "callers N".
bool CallersLine(std::string_view l) {
  uint64_t n;
  return l.rfind("callers ", 0) == 0 && ib::ParseDecimal(l.substr(8), 18, n);
}
const ib::PacketKind kCounter{"counter", "Counter", 1, ".cnt", "Counter: ", "count", 1, CallersLine};

int main() {
  session::InitDoorProgram();
  session::DoorStart();
  ib::Setting league;
  std::string why, file = console::DoorDataDir("counter", "counter.dat") + "counter.dat";
  console::DoorFileLock lock;
  if (!ib::LoadSetting(bixo::platform::GetEnv("COUNTER_LEAGUE"), league, why)) return 0;
  if (!console::DoorLockFile(file + ".lck", lock)) return 0;

  // What is kept, "ADDRESS SEQUENCE CALLERS" a line; then what has arrived.
  std::map<std::string, std::pair<uint64_t, uint64_t>> boards;
  std::vector<ib::BoardSeq> newest;
  std::istringstream kept(console::DoorReadFile(file, 65536).value_or(""));
  for (std::string a; kept >> a;)
    if (auto& b = boards[a]; kept >> b.first >> b.second && ib::ParseFtnAddress(a))
      newest.push_back({*ib::ParseFtnAddress(a), b.first});
  for (const ib::Packet& p : ib::TakeInPackets(kCounter, league, newest, ib::SeqLimit()))
    boards[ib::FormatFtnAddress(p.from)] = {p.seq, p.lines.empty() ? 0 : std::stoull(p.lines[0].substr(8))};

  // One more caller here, told to every board.
  auto& own = boards[ib::FormatFtnAddress(league.address)];
  own = {ib::NextSeq(own.first), own.second + 1};
  ib::Packet packet{league.league, league.address, league.board, own.first, {"callers " + std::to_string(own.second)}};
  for (const ib::FtnAddress& to : ib::Destinations(league))
    ib::SendPacket(kCounter, league, league.address, to, own.first, ib::WritePacket(kCounter, packet));

  std::string out;
  uint64_t all = 0;
  for (auto& [a, b] : boards) {
    out += a + " " + std::to_string(b.first) + " " + std::to_string(b.second) + "\n";
    all += b.second;
  }
  console::DoorReplaceFile(file, out);
  console::DoorUnlockFile(lock);
  console::Write("Callers here: " + std::to_string(own.second) + ", in the league: " + std::to_string(all) + "\r\n");
}
