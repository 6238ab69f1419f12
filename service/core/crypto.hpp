#pragma once
// Small cryptographic helpers over OpenSSL and libsodium: random material, digests, MACs and
// comparisons that do not leak timing.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::crypto {

// Lower-case hexadecimal of arbitrary bytes.
std::string to_hex(std::string_view bytes);
// Cryptographically random bytes (libsodium's generator).
std::string random_bytes(std::size_t count);
// Random version-4 UUID in its canonical 36-character text form.
std::string new_uuid();
// Random token of `count` bytes written as unpadded base64url text.
std::string random_token(std::size_t count = 32);
std::string sha256_hex(std::string_view data);
std::string md5_hex(std::string_view data);
std::string hmac_sha256_hex(std::string_view key, std::string_view data);
// Constant-time equality for secrets of possibly different lengths.
bool equal_constant_time(std::string_view a, std::string_view b);

}  // namespace vorn::crypto
