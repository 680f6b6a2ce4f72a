#pragma once
// The keyed checksum of an InterBBS packet: a board signs each packet it sends with the key it
// shares with the destination, in one more line at its end,
//
//   hmac 0f3c...                   HMAC-SHA256 of every byte before this line, 64 hex digits
//
// so a packet is known to come from the board that holds the key, whatever address it names.
// With a hub every board shares a key with the hub alone; the hub checks a member's file with
// that member's key and signs it again, unchanged otherwise, for each member it passes it to.
// Keys are secrets: nothing here logs or shows one.
#include <string>
#include <string_view>

namespace bixo::door::interbbs {

// HMAC-SHA256 of bytes with key, 64 lower-case hex digits.
std::string PacketMac(std::string_view key, std::string_view bytes);
// bytes with their "hmac" line for key added.
std::string SignPacket(std::string_view bytes, std::string_view key);
// A file ending in an "hmac" line: body is what comes before it, mac its digits; false when it
// has none (body is then all of bytes).
bool SplitPacketSignature(std::string_view bytes, std::string_view& body, std::string_view& mac);
// Whether mac is the keyed checksum of body with key (compared in constant time).
bool PacketMacMatches(std::string_view key, std::string_view body, std::string_view mac);

}  // namespace bixo::door::interbbs
