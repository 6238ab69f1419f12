/*
 * Decodes a minisign public key and checks a minisign signature against a file's bytes with
 * libsodium. Both texts are base64 around a small text file whose data lines are base64 again, so
 * they are decoded, split into lines and decoded once more. The signature check goes from form to
 * key id to the two signatures, and the first step that fails decides the message.
 */
#include "api/releases/release_signature.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorn::api {
namespace {

// Decoded bytes never outnumber base64 characters, so a buffer as long as the input suffices and
// is cut to `length` afterwards. With no ignore list and no end pointer, a stray character, even a
// trailing newline, fails the decoding.
std::optional<std::string> from_base64(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The views point into `text`, so its owner must outlive them. "a\r\nb\n" gives "a" and "b": the
// carriage return is dropped and a final newline adds no empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool verify(std::string_view signature, std::string_view message, const UpdatePublicKey& key) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.key.data()) == 0;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

std::optional<UpdatePublicKey> decode_update_public_key(std::string_view base64_text) {
  const auto file = from_base64(base64_text);
  if (!file) return std::nullopt;
  const auto lines = lines_of(*file);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return std::nullopt;
  const auto key = from_base64(lines[1]);
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key, which the copies below split at
  // offsets 2 and 10.
  if (!key || key->size() != 42 || key->substr(0, 2) != "Ed") return std::nullopt;
  UpdatePublicKey out;
  std::copy(key->begin() + 2, key->begin() + 10, out.id.begin());
  std::copy(key->begin() + 10, key->end(), out.key.begin());
  return out;
}

std::optional<std::string> signature_problem(std::string_view signature, std::string_view file,
                                             const std::optional<UpdatePublicKey>& key) {
  const std::string invalid = "A assinatura não é um arquivo .minisig em base64.";
  const auto text = from_base64(signature);
  if (!text) return invalid;
  const auto lines = lines_of(*text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return invalid;
  }
  const auto main = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  // 74 bytes are 2 of algorithm, 8 of key id and a 64-byte signature; the global signature is 64
  // bytes alone.
  if (!main || main->size() != 74 || !global || global->size() != 64) return invalid;
  const std::string algorithm = main->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return invalid;
  if (!key) return std::nullopt;
  if (std::memcmp(key->id.data(), main->data() + 2, key->id.size()) != 0) {
    return "A assinatura foi feita com outra chave que não a chave de atualização configurada.";
  }
  const std::string_view sig = std::string_view(*main).substr(10);
  // "ED": the signature covers the BLAKE2b-512 digest of the file; "Ed": the file itself.
  std::string digest(crypto_generichash_BYTES_MAX, '\0');
  if (algorithm == "ED") {
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(file.data()), file.size(), nullptr,
                       0);
  }
  const std::string trusted(lines[2].substr(kTrusted.size()));
  // The second check covers the 64 signature bytes followed by the comment text without its
  // prefix, so an edited comment fails too.
  if (!verify(sig, algorithm == "ED" ? std::string_view(digest) : file, *key) ||
      !verify(*global, std::string(sig) + trusted, *key)) {
    return "A assinatura não confere com o arquivo.";
  }
  return std::nullopt;
}

}  // namespace vorn::api
