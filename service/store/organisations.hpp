#pragma once
// Organisations (enterprises) and the memberships that give each user one role in them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace vorn::store {

enum class Role { kOwner, kManager, kMember };

std::string_view role_name(Role role);
std::optional<Role> parse_role(std::string_view name);

struct Enterprise {
  std::int64_t id = 0;
  std::string uuid;
  std::string name;
  std::string description;
  std::string links;
  std::optional<std::string> photo;
  std::optional<std::string> color;
  std::string icon_color;
  std::string icon_letter;
  std::int64_t user_id = 0;  // owner
  bool onboarding_completed = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> deleted_at;
  std::optional<std::int64_t> restore_until;
};

// An organisation as one user sees it: with that user's role.
struct MemberEnterprise {
  Enterprise enterprise;
  Role role = Role::kMember;
  bool is_default = false;
};

struct NewEnterprise {
  std::string name;
  std::string description;
  std::string links;
  std::optional<std::string> photo;
  std::string icon_color;
  std::int64_t owner_id = 0;
  bool onboarding_completed = false;
};

// Which of a user's organisations a listing holds.
enum class Listing { kActive, kPending, kRestorable };

class OrganisationRepository {
 public:
  explicit OrganisationRepository(Connection& connection) : db_(connection) {}

  // Creates the organisation and its owner's membership (call inside a transaction).
  Enterprise create(const NewEnterprise& input);
  // Live and deleted ones alike; the caller decides what a deleted one means.
  std::optional<Enterprise> by_id(std::int64_t id);
  std::optional<Enterprise> by_uuid(const std::string& uuid);

  // The user's role in a live organisation; none for outsiders and deleted organisations.
  std::optional<Role> role_of(std::int64_t user_id, std::int64_t enterprise_id);
  // The stored role whether or not the organisation is deleted (its owner restores it).
  std::optional<Role> stored_role(std::int64_t user_id, std::int64_t enterprise_id);
  bool is_member(std::int64_t user_id, std::int64_t enterprise_id) {
    return role_of(user_id, enterprise_id).has_value();
  }
  // Every member of the organisation, owner included.
  std::vector<std::int64_t> member_ids(std::int64_t enterprise_id);
  // A new name, and the avatar letter that follows from it.
  void rename(std::int64_t id, const std::string& name);
  // Adds or changes a membership.
  void set_member(std::int64_t enterprise_id, std::int64_t user_id, Role role);

  // The user's live organisations, oldest membership first; the first is the default.
  std::vector<MemberEnterprise> of_user(std::int64_t user_id);
  // One page of a listing and the listing's total.
  std::vector<MemberEnterprise> page_of_user(std::int64_t user_id, Listing listing,
                                             std::int64_t offset, std::int64_t limit,
                                             std::int64_t now);
  std::int64_t count_of_user(std::int64_t user_id, Listing listing, std::int64_t now);

  // Marks it deleted until `restore_until` and stores the digest of the restore token.
  void soft_delete(std::int64_t id, std::int64_t now, std::int64_t restore_until,
                   const std::string& token_digest);
  // Brings it back when the digest matches and the period has not run out; the token is spent.
  bool restore(std::int64_t id, const std::string& token_digest, std::int64_t now);
  // Restores without the mailed token: for the signed-in owner acting from the workspace manager.
  bool restore_by_owner(std::int64_t id, std::int64_t now);

  void set_last_enterprise(std::int64_t user_id, const std::string& uuid);
  void set_current_enterprise(std::int64_t user_id, std::int64_t enterprise_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
