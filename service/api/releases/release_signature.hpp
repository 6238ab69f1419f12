#pragma once
// Minisign signatures of release files, checked when a file is uploaded: the signature the
// console accepts is the one every client verifies before installing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::api {

struct UpdatePublicKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

// The key from the base64 text of a minisign public-key file (the host's VORN_UPDATE_PUBKEY).
std::optional<UpdatePublicKey> decode_update_public_key(std::string_view base64_text);

// Why `signature` (base64 of a .minisig file) does not sign `file` with `key`, in the console's
// words; no value when it does. Without a key only the form is checked.
std::optional<std::string> signature_problem(std::string_view signature, std::string_view file,
                                             const std::optional<UpdatePublicKey>& key);

}  // namespace vorn::api
