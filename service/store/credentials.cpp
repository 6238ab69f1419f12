/*
 * Hands each random secret out in clear and keeps its SHA-256 digest, so every later check hashes
 * what the caller presents and matches on that. Access tokens can be checked repeatedly and are
 * deleted when revoked, while one-time codes keep their row and are spent by filling used_at.
 * Expiry is judged inside the queries, against the current time in seconds, and a row stops
 * matching in the very second it expires.
 */
#include "store/credentials.hpp"

#include "core/crypto.hpp"
#include "core/time.hpp"

namespace vorn::store {
namespace {
// This text is stored with each code and compared on redemption, so changing it would strand codes
// already issued. Every value other than kEmailVerification maps to password_reset, so a new
// purpose needs its own branch.
const char* purpose_name(CodePurpose p) {
  return p == CodePurpose::kEmailVerification ? "email_verification" : "password_reset";
}
// Codes that cannot be a token we issued are refused before touching the database.
bool plausible(std::string_view secret) { return !secret.empty() && secret.size() <= 256; }
}  // namespace

std::string CredentialRepository::issue_token(std::int64_t user_id, std::int64_t lifetime_seconds) {
  const std::string token = crypto::random_token(32);
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO access_tokens (user_id, token_hash, created_at, last_used_at, expires_at) "
      "VALUES (?, ?, ?, ?, ?)",
      user_id, crypto::sha256_hex(token), now, now, now + lifetime_seconds);
  return token;
}

std::optional<std::int64_t> CredentialRepository::user_of_token(std::string_view token) {
  if (!plausible(token)) return std::nullopt;
  const std::string hash = crypto::sha256_hex(token);
  const std::int64_t now = clock::now_seconds();
  std::int64_t user_id = 0;
  std::int64_t last_used = 0;
  {
    // The enclosing block closes this select before the update below, so the connection does not
    // write while its own read is still open.
    auto q = db_.query(
        "SELECT user_id, last_used_at FROM access_tokens WHERE token_hash = ? AND expires_at > ?",
        hash, now);
    if (!q->step()) return std::nullopt;
    user_id = q->int64(0);
    last_used = q->int64(1);
  }
  // With a stored time of 1000, a call at 1059 writes nothing and one at 1060 updates the row.
  if (now - last_used >= 60) {
    db_.run("UPDATE access_tokens SET last_used_at = ? WHERE token_hash = ?", now, hash);
  }
  return user_id;
}

void CredentialRepository::revoke_token(std::string_view token) {
  if (!plausible(token)) return;
  db_.run("DELETE FROM access_tokens WHERE token_hash = ?", crypto::sha256_hex(token));
}

void CredentialRepository::revoke_all_tokens(std::int64_t user_id) {
  db_.run("DELETE FROM access_tokens WHERE user_id = ?", user_id);
}

std::string CredentialRepository::issue_code(std::int64_t user_id, CodePurpose purpose,
                                             const std::string& email,
                                             std::int64_t lifetime_seconds) {
  // Has to come before the insert: it marks all unused codes of this user and purpose, and would
  // void the new one too.
  void_codes(user_id, purpose);
  const std::string code = crypto::random_token(32);
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO one_time_codes (user_id, purpose, code_hash, email, created_at, expires_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      user_id, purpose_name(purpose), crypto::sha256_hex(code), email, now, now + lifetime_seconds);
  return code;
}

std::optional<RedeemedCode> CredentialRepository::redeem_code(std::string_view code,
                                                              CodePurpose purpose) {
  if (!plausible(code)) return std::nullopt;
  const std::int64_t now = clock::now_seconds();
  // One statement marks and answers, so two concurrent redemptions cannot both succeed.
  auto q = db_.query(
      "UPDATE one_time_codes SET used_at = ? WHERE code_hash = ? AND purpose = ? "
      "AND used_at IS NULL AND expires_at > ? RETURNING user_id, email",
      now, crypto::sha256_hex(code), purpose_name(purpose), now);
  if (!q->step()) return std::nullopt;
  RedeemedCode out{q->int64(0), q->text(1)};
  // Steps the update to its end once the row has been copied out; a failure while finishing throws
  // here, whereas the reset in Query's destructor would ignore it.
  q->run();
  return out;
}

void CredentialRepository::void_codes(std::int64_t user_id, CodePurpose purpose) {
  db_.run(
      "UPDATE one_time_codes SET used_at = ? WHERE user_id = ? AND purpose = ? AND used_at IS NULL",
      clock::now_seconds(), user_id, purpose_name(purpose));
}

}  // namespace vorn::store
