// The keyed checksum from OpenSSL's libcrypto: HMAC with SHA-256, compared with CRYPTO_memcmp
// so the time taken says nothing of how much of a forged checksum was right.
#include "door/interbbs/packet_key.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace bixo::door::interbbs {

namespace {

constexpr std::string_view kMacKey = "hmac ";
constexpr size_t kMacDigits = 64;
constexpr size_t kMacLine = kMacKey.size() + kMacDigits + 1;

}  // namespace

// The 32 bytes of the digest as hex.
std::string PacketMac(std::string_view key, std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.data(), int(key.size()),
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest, &len))
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// The line goes last, over everything before it.
std::string SignPacket(std::string_view bytes, std::string_view key) {
  return std::string(bytes) + std::string(kMacKey) + PacketMac(key, bytes) + "\n";
}

// The last line, when it is "hmac " and 64 digits.
bool SplitPacketSignature(std::string_view bytes, std::string_view& body, std::string_view& mac) {
  body = bytes;
  if (bytes.size() < kMacLine || bytes.back() != '\n') return false;
  std::string_view line = bytes.substr(bytes.size() - kMacLine);
  if (line.substr(0, kMacKey.size()) != kMacKey) return false;
  if (bytes.size() > kMacLine && bytes[bytes.size() - kMacLine - 1] != '\n') return false;
  body = bytes.substr(0, bytes.size() - kMacLine);
  mac = line.substr(kMacKey.size(), kMacDigits);
  return true;
}

// Same length first; then every byte looked at whatever the others were.
bool PacketMacMatches(std::string_view key, std::string_view body, std::string_view mac) {
  const std::string want = PacketMac(key, body);
  return want.size() == kMacDigits && mac.size() == kMacDigits &&
         CRYPTO_memcmp(want.data(), mac.data(), kMacDigits) == 0;
}

}  // namespace bixo::door::interbbs
