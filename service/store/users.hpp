/*
 * Declares the account record, the input for creating one, and the repository that moves both to
 * and from the users table. Lookups return a detached User, so a later setter does not alter a
 * copy already held; fetch it again to see the change.
 */
#pragma once
// Accounts: users and their stored attributes.
#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace vorn::store {

struct User {
  std::int64_t id = 0;
  std::string uuid;
  std::string name;
  std::string email;
  std::string password_hash;
  // Seconds since the epoch; empty while the address is unverified, and emptied again by
  // set_email.
  std::optional<std::int64_t> email_verified_at;
  std::optional<std::string> language;
  std::optional<std::string> color;
  std::optional<std::string> profile_photo_path;
  std::optional<std::string> last_enterprise_uuid;
  std::optional<std::int64_t> current_enterprise_id;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

// What the caller supplies for a new account; create adds the uuid and both timestamps itself.
struct NewUser {
  std::string name;
  std::string email;  // already normalised (trimmed, lower case)
  std::string password_hash;
  std::optional<std::string> language;
  std::string color;
  // Leave empty for an account that has yet to prove its address; a value is stored as given.
  std::optional<std::int64_t> email_verified_at;
};

class UserRepository {
 public:
  // Keeps a reference to the connection, which must outlive the repository.
  explicit UserRepository(Connection& connection) : db_(connection) {}

  std::optional<User> by_id(std::int64_t id);
  std::optional<User> by_email(const std::string& normalised_email);
  // With the default except_id of 0 the check covers the rows of all accounts with a nonzero id,
  // as a new registration needs.
  bool email_taken(const std::string& normalised_email, std::int64_t except_id = 0);
  // Throws DatabaseError (constraint) when the address is taken.
  User create(const NewUser& user);
  void set_password(std::int64_t id, const std::string& password_hash);
  void set_email(std::int64_t id, const std::string& normalised_email);
  void mark_verified(std::int64_t id);
  void set_language(std::int64_t id, const std::string& language);

 private:
  // Borrowed, not owned; create depends on its insert and its last_insert_id() going through this
  // same connection.
  Connection& db_;
};

}  // namespace vorn::store
