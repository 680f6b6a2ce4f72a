#pragma once
// A door's packets between the boards of its league: sent to every destination through the
// board's mailer, taken in from the secure inbound with every check. Each line the exchange
// logs starts with the kind's logPrefix; names from other boards are made harmless before they
// are logged, kept or shown, and keys are never logged.
//
// A packet is taken only when it reads as one of the door's kind, is of the setting's league,
// comes from a member or the hub (never this board's own address), carries (in a league with
// keys) the keyed checksum of the board it came through, has a sequence no more than a day
// ahead of the local clock (so no packet can shut out a board's later ones), and one above the
// newest taken from its board. The hub passes each packet it takes, signed again for each, to
// the other members.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/interbbs/ftn_address.h>
#include <bixo/door/interbbs/packet.h>
#include <bixo/door/interbbs/setting.h>

namespace bixo::door::interbbs {

enum class Verdict { Taken, Refused, OtherLeague, UnknownSender, FromItself, BadKey, FromTheFuture, NotNewer };

// The newest sequence taken from a board.
struct BoardSeq {
  FtnAddress board;
  uint64_t seq = 0;
};

struct Judgement {
  Verdict verdict = Verdict::Refused;
  std::string why;  // for the log, harmless
  Packet packet;    // when Taken: its board's name made harmless (its lines are the door's to check)
};

// Judges one packet's bytes against the setting and the newest taken from each board.
Judgement JudgePacket(const PacketKind& kind, std::string_view bytes, const Setting& s,
                      const std::vector<BoardSeq>& newest, uint64_t seqLimit);
// Every packet file of the kind in the secure inbound, in name order: judged, logged
// ("took in ... from NAME", "skipped NAME: why") and removed whatever it held. Returns the
// packets taken; newest follows each. The hub passes each one on.
std::vector<Packet> TakeInPackets(const PacketKind& kind, const Setting& s,
                                  std::vector<BoardSeq>& newest, uint64_t seqLimit);

// The file name of a packet for one destination: "raptoets-2-280-464-to-2-280-465-SEQ.rtl",
// unique to the board `from`, which makes each sequence once.
std::string PacketFileName(const PacketKind& kind, const FtnAddress& from, const FtnAddress& to,
                           uint64_t seq);
// Sends a packet (this board's, or a member's that the hub passes on) to `to`, signed with the
// key shared with it in a league with keys. False, logged, when it could not go now.
bool SendPacket(const PacketKind& kind, const Setting& s, const FtnAddress& from,
                const FtnAddress& to, uint64_t seq, std::string_view bytes);

// Work a door leaves for when no caller waits for it (sending a packet to every board). Runs
// once: at the door's next wait, after the screen and the line are up to date and before it
// sleeps, or at the end of the program when that comes first. After a run-time error it does
// not run, so the work must leave in the door's own state what it has not done, for the next
// run. A second call before it ran replaces the first.
using IdleWork = void (*)();
void RunWhenIdle(IdleWork work);

// The local time as YYYYMMDDhhmmss, or one more than last when the clock stands behind it.
uint64_t NextSeq(uint64_t last);
// The greatest sequence taken in: the local clock a day ahead.
uint64_t SeqLimit();

}  // namespace bixo::door::interbbs
