// The packets' way between boards: the checks in their order, the inbound's files each once,
// and sending in the log's words. Holding the door's own state (what it keeps, under its lock)
// is the door's part.
#include <bixo/door/interbbs/exchange.h>

#include <algorithm>
#include <chrono>

#include "door/interbbs/mail_exchange.h"
#include "door/interbbs/packet_key.h"
#include <bixo/door/session/door_log.h>
#include <bixo/platform/clock.h>
#include <bixo/platform/files.h>
#include <bixo/util/text_helpers.h>

namespace bixo::door::interbbs {

namespace {

// Puts the kind's own prefix before the text, so the log shows which kind of packet a line is
// about.
void Log(const PacketKind& kind, const std::string& text) {
  session::WriteLog(std::string(kind.logPrefix) + text);
}

// A time as YYYYMMDDhhmmss.
uint64_t SeqOf(const platform::DateTime& t) {
  // Each step moves the number two decimal digits left and adds the next part: 5 March 2024,
  // 07:08:09 becomes 20240305070809. Later times thus give larger numbers, and the year's
  // remainder keeps it within 14 digits.
  return ((((uint64_t(t.year % 10000) * 100 + uint64_t(t.month)) * 100 + uint64_t(t.day)) * 100 +
           uint64_t(t.hour)) * 100 + uint64_t(t.minute)) * 100 + uint64_t(t.second);
}

// On the hub: a member's packet, as it came (signed again for each), to every other member.
void PassOn(const PacketKind& kind, const Setting& s, std::string_view bytes) {
  // Only the body goes on; SendPacket signs it afresh with each receiver's key, as the signature
  // it came with fits another key.
  std::string_view body, mac;
  SplitPacketSignature(bytes, body, mac);
  Packet p;
  if (ParsePacket(kind, body, p) != PacketParse::Ok) return;
  for (const FtnAddress& to : s.members)
    if (to != p.from) SendPacket(kind, s, p.from, to, p.seq, body);
}

}  // namespace

// The form, the league, the sender, its key, the sequence.
Judgement JudgePacket(const PacketKind& kind, std::string_view bytes, const Setting& s,
                      const std::vector<BoardSeq>& newest, uint64_t seqLimit) {
  Judgement j;
  // Checked before any parsing, so an oversized packet costs no further work.
  if (bytes.size() > kPacketMax) {
    j.why = "too large";
    return j;
  }
  std::string_view body, mac;
  const bool signedPacket = SplitPacketSignature(bytes, body, mac);
  Packet p;
  PacketParse parse = ParsePacket(kind, body, p);
  // Fills j and returns a copy of it, so each check below can end the judgement in one statement.
  // The order matters: the first check that fails names the reason.
  auto verdict = [&](Verdict v, std::string why) {
    j.verdict = v;
    j.why = std::move(why);
    return j;
  };
  if (parse != PacketParse::Ok) return verdict(Verdict::Refused, std::string(PacketParseText(parse)));
  const std::string from = FormatFtnAddress(p.from);
  if (p.league != s.league)
    return verdict(Verdict::OtherLeague, "of another league, " + util::Harmless(p.league));
  if (p.from == s.address) return verdict(Verdict::FromItself, "from this board's own address");
  if (!KnownSender(s, p.from))
    return verdict(Verdict::UnknownSender, "from " + from + ", not a board of the setting");
  // With no keys in the setting a signature is split off but not looked at.
  if (!s.keys.empty()) {
    // The key that counts is that of the board Carrier names, which need not be the sender, so the
    // log text says whose key was expected.
    const FtnAddress via = Carrier(s, p.from);
    const std::string* key = KeyOf(s, via);
    const std::string whose = via == p.from ? "its" : FormatFtnAddress(via) + "'s";
    if (!signedPacket)
      return verdict(Verdict::BadKey, "from " + from + " without a keyed checksum; the league has keys");
    // A carrier without a key in the setting fails just as a wrong checksum does.
    if (!key || !PacketMacMatches(*key, body, mac))
      return verdict(Verdict::BadKey, "from " + from + ", its keyed checksum not made with " + whose +
                                          " key (a forgery, or a key that differs)");
  }
  // A sequence far ahead, once kept as the newest, would make the board's ordinary packets
  // NotNewer until the clock caught up with it.
  if (p.seq > seqLimit)
    return verdict(Verdict::FromTheFuture, "sequence " + std::to_string(p.seq) + " of " + from +
                                               " is more than a day ahead of this board's clock");
  auto kept = std::find_if(newest.begin(), newest.end(),
                           [&](const BoardSeq& b) { return b.board == p.from; });
  // An equal sequence is refused too, so a second copy of a packet isn't taken in twice. A board
  // with no entry yet passes with any sequence up to the limit.
  if (kept != newest.end() && p.seq <= kept->seq)
    return verdict(Verdict::NotNewer, "sequence " + std::to_string(p.seq) + " of " + from +
                                          " is not newer than " + std::to_string(kept->seq));
  p.board = util::Harmless(p.board);
  j.packet = std::move(p);
  return verdict(Verdict::Taken, "the " + std::string(kind.what) + " of " + j.packet.board + " (" + from +
                                     "), sequence " + std::to_string(j.packet.seq));
}

// Sorted by name, so the packets of one board come in the order they were made.
std::vector<Packet> TakeInPackets(const PacketKind& kind, const Setting& s,
                                  std::vector<BoardSeq>& newest, uint64_t seqLimit) {
  std::vector<Packet> taken;
  const std::string dir = s.inbound + "/";
  const std::string prefix = std::string(kind.name) + "-";
  for (const std::string& name : InboundFiles(s.inbound, prefix)) {
    const std::string path = dir + name;
    const std::string shown = util::Harmless(name);
    // One byte above the limit, leaving room for JudgePacket to see that a packet is too large.
    auto bytes = platform::ReadFileBytes(path, kPacketMax + 1);
    if (!bytes) {
      Log(kind, "cannot read " + dir + shown);
      // Skips the delete below, so an unreadable file stays for the next run.
      continue;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    Judgement j = JudgePacket(kind, text, s, newest, seqLimit);
    if (j.verdict == Verdict::Taken) {
      Log(kind, "took in " + j.why + " from " + shown);
      auto kept = std::find_if(newest.begin(), newest.end(),
                               [&](const BoardSeq& b) { return b.board == j.packet.from; });
      // Updated inside the loop, so the next file of the same board is judged against this one.
      // The caller has to keep newest between runs, or old packets would count as new again.
      if (kept != newest.end()) kept->seq = j.packet.seq;
      else newest.push_back({j.packet.from, j.packet.seq});
      // Only packets that passed every check are passed on; a failed send is logged but doesn't
      // undo the taking in.
      if (IsHub(s)) PassOn(kind, s, text);
      taken.push_back(std::move(j.packet));
    } else {
      Log(kind, "skipped " + shown + ": " + j.why);
    }
    // Refused files are removed as well. A taken one that can't be removed is met again on the
    // next run and then skipped as not newer, provided newest was kept.
    if (!platform::DeleteFile(path)) Log(kind, "cannot remove " + dir + shown);
  }
  return taken;
}

// Kind, from, to and the sequence.
std::string PacketFileName(const PacketKind& kind, const FtnAddress& from, const FtnAddress& to,
                           uint64_t seq) {
  // Starts with the same name and hyphen that TakeInPackets looks for. The receiver is part of the
  // name, so the hub's copies of one packet don't collide.
  return std::string(kind.name) + "-" + FtnAddressInName(from) + "-to-" + FtnAddressInName(to) +
         "-" + std::to_string(seq) + kind.extension;
}

// Through the mailer's outbound; each failure in the log's words.
bool SendPacket(const PacketKind& kind, const Setting& s, const FtnAddress& from,
                const FtnAddress& to, uint64_t seq, std::string_view bytes) {
  const std::string where = FormatFtnAddress(to);
  const std::string* key = KeyOf(s, to);
  // Signed with the receiver's key, or sent as it is when the setting has none for that board.
  const SendReport r = SendToOutbound(s.outbound, s.address.zone, to,
                                      PacketFileName(kind, from, to, seq),
                                      key ? SignPacket(bytes, *key) : std::string(bytes));
  switch (r.result) {
    case SendResult::Sent: return true;
    case SendResult::NoDirectory: Log(kind, "cannot make the outbound " + r.dir + " for " + where); break;
    case SendResult::Busy:
      Log(kind, where + " is busy; the newest " + std::string(kind.what) + " goes at the next chance");
      break;
    case SendResult::CannotWrite:
      Log(kind, "cannot write the outbound " + r.dir + " for " + where + ": " + r.reason);
      break;
    case SendResult::CannotWriteFile: Log(kind, "cannot write " + r.file); break;
    case SendResult::CannotAnnounce:
      Log(kind, "cannot announce " + r.file + " in " + r.flow + ": " + r.reason);
      break;
  }
  return false;
}

// Normally the clock, but at least one above the last: a second packet within the same second gets
// last + 1. The result may then be no real time, such as seconds of 60, which does no harm as
// sequences are just compared as numbers.
uint64_t NextSeq(uint64_t last) { return std::max(SeqOf(platform::Now()), last + 1); }

// The local time a day on, as a sequence.
uint64_t SeqLimit() {
  using namespace std::chrono;
  platform::DateTime t = platform::Now();
  year_month_day d{year{t.year}, month{unsigned(t.month)}, day{unsigned(t.day)}};
  // Goes through a day count so that month and year ends carry over: 31 January becomes 1
  // February. Adding 1 to the day's digits would give 32 January, a number below any in February.
  d = year_month_day{sys_days{d} + days{1}};
  t.year = int(d.year());
  t.month = int(unsigned(d.month()));
  t.day = int(unsigned(d.day()));
  return SeqOf(t);
}

}  // namespace bixo::door::interbbs
