#pragma once
// A door's packet: what one board sends the others of its league, a versioned, checksummed
// text of at most kPacketMax bytes. Plain lines ending in LF, in this order and nothing else:
//
//   RapToets league 1              the kind's title and its version
//   league Snelle Typers           the league's name
//   from 2:280/464                 the sender's FTN address
//   board De Zolder                the sender's board
//   seq 20270101120000             grows with every packet the sender makes
//   ...                            0 to maxLines lines of the door's own, each in its form
//   crc 1A2B3C4D                   CRC-32 of every byte before this line, 8 hex digits
//
// A door names its kind: the title that starts its packets and the name that starts their
// file names, so two doors sharing one setting never read each other's packets. Nothing in a
// packet is a path, a command or a code; names are bytes (code page 437) that the reader of a
// packet makes harmless before they are kept or shown.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/interbbs/ftn_address.h>

namespace bixo::door::interbbs {

constexpr size_t kPacketMax = 4096;  // bytes; a bigger packet is refused unread
constexpr size_t kNameMax = 40;      // the league's and a board's name

struct PacketKind {
  const char* name;       // "raptoets": its packet files are "raptoets-...", nothing else is read
  const char* title;      // "RapToets league": the first line is the title and the version
  int version;            // the version this door writes and reads
  const char* extension;  // of its packet files: ".rtl"
  const char* logPrefix;  // before each of its log lines: "League: "
  const char* what;       // what its packets carry, for the log: "top 10"
  size_t maxLines;        // lines of the door's own in a packet
  // Whether a line of the door's own (without its LF) is in its form.
  bool (*goodLine)(std::string_view line);
};

struct Packet {
  std::string league;
  FtnAddress from;
  std::string board;
  uint64_t seq = 0;
  std::vector<std::string> lines;  // the door's own, each without its LF
};

enum class PacketParse { Ok, TooLarge, NotAPacket, OtherVersion, BadChecksum, Damaged };

// The packet's bytes, its checksum line included (SendPacket adds the keyed checksum).
std::string WritePacket(const PacketKind& kind, const Packet& p);
// Reads a packet of kind; out is filled only when the result is Ok.
PacketParse ParsePacket(const PacketKind& kind, std::string_view bytes, Packet& out);
// Why a packet was refused, for the log ("a bad checksum").
std::string_view PacketParseText(PacketParse p);

// CRC-32 (the polynomial of zip and PNG) of bytes.
uint32_t Crc32(std::string_view bytes);
// A decimal number of at most maxDigits (up to 19) digits, no sign, no leading zero but for 0.
bool ParseDecimal(std::string_view s, size_t maxDigits, uint64_t& out);

}  // namespace bixo::door::interbbs
