// Minisign signature verification (Ed25519 through libsodium): public keys, signature files and
// the check of a file's bytes, whole or streamed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace vorn::updater {

inline constexpr std::string_view kSignatureMismatch = "The signature verification failed";
inline constexpr std::string_view kWrongKey =
    "The signature was created with a different key than the one provided";

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignatureAlgorithm {
  kLegacy,  // "Ed": Ed25519 over the file itself
  kHashed,  // "ED": Ed25519 over the file's BLAKE2b-512 hash
};

struct Signature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::kHashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  // Ed25519 over `signature` followed by `trusted_comment`: binds the comment to the file.
  std::array<std::uint8_t, 64> global_signature{};
};

// The key id as minisign prints it in comments: the 64-bit little-endian id in upper-case hex.
std::string key_id_hex(const KeyId& id);

// Parses a public-key file (untrusted comment line, key line) or a bare key line.
Result<PublicKey> parse_public_key(std::string_view text);
// Parses the build setting: the base64 text of a public-key file.
Result<PublicKey> decode_public_key_setting(std::string_view base64_text);

// Parses a `.sig` file: untrusted comment, signature, trusted comment, global signature.
Result<Signature> parse_signature(std::string_view text);
// Parses a signature delivered as the base64 text of a `.sig` file (as update manifests do).
Result<Signature> decode_signature_field(std::string_view base64_text);

// Incremental check of one file against one signature. The hashed form holds only the hash
// state; the legacy form must keep the whole file, as Ed25519 signs the message itself.
class SignatureCheck {
 public:
  // Fails at once when the signature names another key.
  static Result<SignatureCheck> start(const PublicKey& key, const Signature& signature);

  SignatureCheck(SignatureCheck&&) noexcept;
  SignatureCheck& operator=(SignatureCheck&&) noexcept;
  ~SignatureCheck();

  void update(std::span<const std::uint8_t> chunk);
  Status finish();

 private:
  struct State;
  explicit SignatureCheck(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Checks bytes already in memory (no copy is made).
Status verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);
// Checks a file on disk without copying it into memory.
Status verify_file(const PublicKey& key, const Signature& signature,
                   const std::filesystem::path& file);

}  // namespace vorn::updater
