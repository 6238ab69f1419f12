/*
 * Reads and writes rows of the users table over the connection the repository was given. Both
 * lookups select the same column list and turn the row into a User through one reader, so list and
 * reader must change together. Creation inserts a row and reads it back by id, while each setter
 * is a single UPDATE that also refreshes updated_at. Addresses are bound just as they arrive, so
 * callers normalise them first.
 */
#include "store/users.hpp"

#include "core/crypto.hpp"
#include "core/time.hpp"

namespace vorn::store {
namespace {

// The order here fixes the indexes in read_user: id is 0, email_verified_at is 5 and updated_at is
// 12. A column added in the middle shifts every index after it.
constexpr std::string_view kColumns =
    "id, uuid, name, email, password_hash, email_verified_at, language, color, "
    "profile_photo_path, last_enterprise_uuid, current_enterprise_id, created_at, updated_at";

// Needs a query whose step() has just returned true and whose columns are those of kColumns.
// Nullable columns go through the optional readers, so NULL stays distinct from an empty text or
// 0.
User read_user(const Query& q) {
  User u;
  u.id = q.int64(0);
  u.uuid = q.text(1);
  u.name = q.text(2);
  u.email = q.text(3);
  u.password_hash = q.text(4);
  u.email_verified_at = q.optional_int64(5);
  u.language = q.optional_text(6);
  u.color = q.optional_text(7);
  u.profile_photo_path = q.optional_text(8);
  u.last_enterprise_uuid = q.optional_text(9);
  u.current_enterprise_id = q.optional_int64(10);
  u.created_at = q.int64(11);
  u.updated_at = q.int64(12);
  return u;
}

}  // namespace

std::optional<User> UserRepository::by_id(std::int64_t id) {
  auto q = db_.query("SELECT " + std::string(kColumns) + " FROM users WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_user(*q);
}

std::optional<User> UserRepository::by_email(const std::string& normalised_email) {
  auto q = db_.query("SELECT " + std::string(kColumns) + " FROM users WHERE email = ?",
                     normalised_email);
  if (!q->step()) return std::nullopt;
  return read_user(*q);
}

// Passing an account's own id lets it keep its address: if user 7 holds it, the answer is false
// for except_id 7 and true for 8. This is only a check before writing; create still relies on the
// table's constraint.
bool UserRepository::email_taken(const std::string& normalised_email, std::int64_t except_id) {
  auto q =
      db_.query("SELECT 1 FROM users WHERE email = ? AND id <> ?", normalised_email, except_id);
  return q->step();
}

User UserRepository::create(const NewUser& user) {
  // Read once so that created_at and updated_at of a new row are equal.
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO users (uuid, name, email, password_hash, email_verified_at, language, color, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      crypto::new_uuid(), user.name, user.email, user.password_hash, user.email_verified_at,
      user.language, user.color, now, now);
  // The id belongs to this connection's latest insert, so no other insert may come between.
  // Reading the row back returns what the database holds, including the columns the INSERT leaves
  // out.
  return required(by_id(db_.last_insert_id()), "the new user");
}

// Takes a finished hash and stores it as given. As in the other setters, an id without a row
// changes nothing and the caller is not told.
void UserRepository::set_password(std::int64_t id, const std::string& password_hash) {
  db_.run("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?", password_hash,
          clock::now_seconds(), id);
}

// Clears the verification in the same statement, so a new address never carries over the proof
// given for the old one. This happens even when the address passed is the current one.
void UserRepository::set_email(std::int64_t id, const std::string& normalised_email) {
  db_.run("UPDATE users SET email = ?, email_verified_at = NULL, updated_at = ? WHERE id = ?",
          normalised_email, clock::now_seconds(), id);
}

// COALESCE keeps the first verification time: a user verified at 1000 and marked again at 2000
// still has email_verified_at 1000, but updated_at becomes 2000.
void UserRepository::mark_verified(std::int64_t id) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "UPDATE users SET email_verified_at = COALESCE(email_verified_at, ?), updated_at = ? "
      "WHERE id = ?",
      now, now, id);
}

void UserRepository::set_language(std::int64_t id, const std::string& language) {
  db_.run("UPDATE users SET language = ?, updated_at = ? WHERE id = ?", language,
          clock::now_seconds(), id);
}

}  // namespace vorn::store
