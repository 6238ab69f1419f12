#pragma once
// Bearer tokens and one-time codes. Only SHA-256 digests are stored: a copy of the database
// does not sign anyone in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace vorn::store {

enum class CodePurpose { kEmailVerification, kPasswordReset };

struct RedeemedCode {
  std::int64_t user_id = 0;
  std::string email;  // the address the code was sent to
};

class CredentialRepository {
 public:
  explicit CredentialRepository(Connection& connection) : db_(connection) {}

  // Issues a new bearer token for the user; returns the token text (never stored).
  std::string issue_token(std::int64_t user_id, std::int64_t lifetime_seconds);
  // The user id of a live token; refreshes its last use at most once a minute.
  std::optional<std::int64_t> user_of_token(std::string_view token);
  void revoke_token(std::string_view token);
  void revoke_all_tokens(std::int64_t user_id);

  // Issues a single-use code; earlier unused codes of the same purpose stop working.
  std::string issue_code(std::int64_t user_id, CodePurpose purpose, const std::string& email,
                         std::int64_t lifetime_seconds);
  // Marks the code used and answers its owner, when it is known, unused and unexpired.
  std::optional<RedeemedCode> redeem_code(std::string_view code, CodePurpose purpose);
  void void_codes(std::int64_t user_id, CodePurpose purpose);

 private:
  Connection& db_;
};

}  // namespace vorn::store
