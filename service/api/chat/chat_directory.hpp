#pragma once
// Who is in which conversation of one organisation. Direct conversations hold their two members;
// public channels every member of the organisation; private channels their participants;
// environment conversations every member who may read the environment (the organisation's owner
// and managers, those added to it, and everyone for a public environment without the
// members-only rule). Loaded once per request and asked in memory.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/chat_records.hpp"
#include "store/database.hpp"
#include "store/organisations.hpp"

namespace vorn::api {

class ChatDirectory {
 public:
  ChatDirectory(store::Connection& db, const store::Enterprise& enterprise);

  const store::Enterprise& enterprise() const { return enterprise_; }
  // The member's organisation role (the owner of record counts as owner); none for outsiders.
  std::optional<store::Role> role_of(std::int64_t user_id) const;
  const std::vector<std::pair<store::BoardUser, store::Role>>& members() const { return members_; }
  const store::BoardUser* member(std::int64_t user_id) const;
  // Live environments of the organisation by id.
  const store::Environment* environment(std::int64_t id) const;
  const std::map<std::int64_t, store::Environment>& environments() const { return environments_; }

  bool may_read(const store::Chat& chat, std::int64_t user_id) const;
  // Everyone who reads the conversation, with their role in it ("owner", "admin", "member").
  std::vector<store::ChatParticipant> participants(const store::Chat& chat) const;
  // The user's role in the conversation ("member" when there is no row).
  std::string chat_role(const store::Chat& chat, std::int64_t user_id) const;
  // Channel owner or admin, or the organisation's owner or a manager.
  bool may_administer(const store::Chat& chat, std::int64_t user_id) const;
  bool may_post(const store::Chat& chat, std::int64_t user_id) const;

 private:
  bool reads_environment(std::int64_t environment_id, std::int64_t user_id) const;
  const std::vector<store::ChatParticipant>& rows(std::int64_t chat_id) const;

  store::Connection& db_;
  store::Enterprise enterprise_;
  std::vector<std::pair<store::BoardUser, store::Role>> members_;
  std::map<std::int64_t, store::Environment> environments_;
  // Environment id → user id → right given.
  std::map<std::int64_t, std::map<std::int64_t, store::EnvironmentRole>> environment_rights_;
  mutable std::map<std::int64_t, std::vector<store::ChatParticipant>> rows_;
};

}  // namespace vorn::api
