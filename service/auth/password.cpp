/*
 * Hashes and checks passwords with libsodium's Argon2id, and holds the rules for which passwords
 * and email addresses are acceptable. The hasher's cost setting picks the work and memory limits
 * for new hashes. Checking needs no such setting, because the encoded string carries its own
 * parameters and salt. The password and email functions at the end are plain functions that keep
 * no state.
 */
#include "auth/password.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vorn::auth {
namespace {
unsigned long long ops(HashCost c) {
  return c == HashCost::kInteractive ? crypto_pwhash_OPSLIMIT_INTERACTIVE
                                     : crypto_pwhash_OPSLIMIT_MIN;
}
std::size_t mem(HashCost c) {
  return c == HashCost::kInteractive ? crypto_pwhash_MEMLIMIT_INTERACTIVE
                                     : crypto_pwhash_MEMLIMIT_MIN;
}
}  // namespace

// Each call draws a fresh salt, so the same password gives a different string every time; compare
// with verify(), never by equality.
std::string PasswordHasher::hash(std::string_view password) const {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops(cost_), mem(cost_),
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool PasswordHasher::verify(std::string_view encoded, std::string_view password) const {
  // STRBYTES counts the terminating zero, so a stored hash of that length or longer cannot be
  // valid.
  if (encoded.empty() || encoded.size() >= crypto_pwhash_STRBYTES) return false;
  // libsodium expects a zero-terminated string, which a string_view does not promise, hence the
  // copy.
  const std::string stored(encoded);
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

// Does the work of a real check and discards the result, for callers that have no stored hash to
// compare with. The dummy hash is made on the first call and kept for later ones.
void PasswordHasher::verify_dummy(std::string_view password) const {
  static const std::string kDummy = PasswordHasher(cost_).hash("not a real password");
  (void)verify(kDummy, password);
}

bool meets_password_rule(std::string_view password) {
  // Counts bytes, not characters: an accented letter in UTF-8 counts as two.
  if (password.size() < 8) return false;
  const bool letter = std::any_of(password.begin(), password.end(), [](char c) {
    // Bytes from 0x80 up belong to non-ASCII characters in UTF-8 and count as letters, so
    // "éééé1234" passes.
    return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
  });
  const bool digit = std::any_of(password.begin(), password.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
  return letter && digit;
}

bool is_well_formed_email(std::string_view email) {
  if (email.size() > 254) return false;
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 ||
      email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  if (std::any_of(email.begin(), email.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) ||
               std::iscntrl(static_cast<unsigned char>(c)) || c == '<' || c == '>' || c == ',' ||
               c == ';' || c == '"';
      })) {
    return false;
  }
  const std::string_view domain = email.substr(at + 1);
  const auto dot = domain.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size() &&
         domain.find("..") == std::string_view::npos && domain.front() != '.';
}

std::string normalise_email(std::string_view email) {
  while (!email.empty() && std::isspace(static_cast<unsigned char>(email.front())))
    email.remove_prefix(1);
  while (!email.empty() && std::isspace(static_cast<unsigned char>(email.back())))
    email.remove_suffix(1);
  std::string out(email);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace vorn::auth
