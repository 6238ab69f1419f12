/*
 * Wraps OpenSSL digests and libsodium randomness so that callers get printable text. Digest and
 * HMAC results pass through to_hex, and an OpenSSL failure becomes std::runtime_error; UUIDs and
 * tokens both start from random_bytes. Callers must have run sodium_init() beforehand, as nothing
 * here does.
 */
#include "core/crypto.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <array>
#include <stdexcept>

namespace vorn::crypto {
namespace {

std::string digest(const EVP_MD* md, std::string_view data) {
  // The buffer fits the largest digest; size receives the real length, so SHA-256 gives 32 bytes
  // and 64 hex digits.
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1) {
    throw std::runtime_error("digest failed");
  }
  return to_hex(std::string_view(reinterpret_cast<const char*>(out.data()), size));
}

}  // namespace

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Iterating as unsigned char keeps the shift from producing a negative index for bytes of 0x80
  // and above; 0xa7 becomes "a7".
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0x0f]);
  }
  return out;
}

std::string random_bytes(std::size_t count) {
  std::string out(count, '\0');
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string new_uuid() {
  std::string b = random_bytes(16);
  // Fixes the version nibble to 4 and, in the next line, the two variant bits to binary 10: 0xff
  // turns into 0x4f and 0xbf.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  const std::string hex = to_hex(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string random_token(std::size_t count) {
  const std::string raw = random_bytes(count);
  // The length macro includes the terminating NUL: 32 bytes need 44 characters here, and the
  // resize below leaves 43.
  std::string out(sodium_base64_ENCODED_LEN(count, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                    raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.find('\0'));
  return out;
}

std::string sha256_hex(std::string_view data) { return digest(EVP_sha256(), data); }

std::string md5_hex(std::string_view data) { return digest(EVP_md5(), data); }

std::string hmac_sha256_hex(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(),
           &size) == nullptr) {
    throw std::runtime_error("hmac failed");
  }
  return to_hex(std::string_view(reinterpret_cast<const char*>(out.data()), size));
}

bool equal_constant_time(std::string_view a, std::string_view b) {
  // sodium_memcmp needs equal lengths, so a difference in length returns early; only the contents
  // are compared in constant time.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vorn::crypto
