#pragma once
// Password storage with argon2id (libsodium's encoded form, which carries salt and cost).
#include <string>
#include <string_view>

namespace vorn::auth {

enum class HashCost { kInteractive, kMinimum };

class PasswordHasher {
 public:
  // kMinimum exists for tests only, where the interactive cost would only slow them down.
  explicit PasswordHasher(HashCost cost = HashCost::kInteractive) : cost_(cost) {}
  std::string hash(std::string_view password) const;
  bool verify(std::string_view encoded, std::string_view password) const;
  // Spends the time of one verification without a stored hash, so unknown addresses answer
  // as slowly as wrong passwords.
  void verify_dummy(std::string_view password) const;

 private:
  HashCost cost_;
};

// The sign-up rule: at least 8 characters with at least one letter and one digit.
bool meets_password_rule(std::string_view password);
// A plausible address: one "@", a non-empty local part and a dotted domain, no spaces.
bool is_well_formed_email(std::string_view email);
// Trimmed and lower-cased, the form addresses are stored and compared in.
std::string normalise_email(std::string_view email);

}  // namespace vorn::auth
