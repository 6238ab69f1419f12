#pragma once
// Invitations to join an organisation: sent to an address, usable once, until they expire.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/organisations.hpp"

namespace vorn::store {

struct Invitation {
  std::int64_t id = 0;
  std::string uuid;
  std::int64_t enterprise_id = 0;
  std::string email;
  Role role = Role::kMember;
  std::optional<std::int64_t> sender_id;
  std::string status;  // as stored: "pending", "cancelled", "revoked" or "accepted"
  std::int64_t created_at = 0;
  std::int64_t expires_at = 0;
  std::string sender_name;  // "" when the sender's account is gone
};

struct NewInvitation {
  std::int64_t enterprise_id = 0;
  std::string email;
  Role role = Role::kMember;
  std::int64_t sender_id = 0;
  std::int64_t expires_at = 0;
};

class InvitationRepository {
 public:
  explicit InvitationRepository(Connection& connection) : db_(connection) {}

  Invitation create(const NewInvitation& input);
  std::optional<Invitation> by_uuid(const std::string& uuid);
  // Newest first.
  std::vector<Invitation> of_enterprise(std::int64_t enterprise_id);
  // Pending ones of live organisations addressed to `email` (any letter case), newest first.
  std::vector<Invitation> pending_for(const std::string& email, std::int64_t now);
  // Moves a pending invitation on; false when it was no longer pending.
  bool set_status(std::int64_t id, const std::string& status);
  bool accept(std::int64_t id, std::int64_t user_id, std::int64_t now);
  // A fresh period for a pending one (revoked and accepted ones stay as they are).
  void renew(std::int64_t id, std::int64_t expires_at);

 private:
  Connection& db_;
};

}  // namespace vorn::store
