/*
 * Answers who may read, post in and administer the conversations of one organisation. The
 * constructor loads members, environments and environment rights; participant rows are fetched per
 * conversation when first needed. The other checks build on may_read, which itself starts from
 * role_of, so someone outside the organisation is refused whatever rows they still have. The
 * directory keeps a reference to the connection, which must outlive it.
 */
#include "api/chat/chat_directory.hpp"

#include <algorithm>

#include "api/environments/environment_access.hpp"
#include "api/organisations/membership.hpp"
#include "store/chats.hpp"
#include "store/environments.hpp"

namespace vorn::api {

ChatDirectory::ChatDirectory(store::Connection& db, const store::Enterprise& enterprise)
    : db_(db), enterprise_(enterprise) {
  store::ChatRepository chats(db);
  for (auto& [user, role] : chats.organisation_members(enterprise.id)) {
    // A stored role that does not parse counts as plain member; effective_role then has the last
    // word.
    const store::Role stored = store::parse_role(role).value_or(store::Role::kMember);
    members_.emplace_back(user, effective_role(enterprise, stored, user.id));
  }
  store::EnvironmentRepository environments(db);
  for (auto& e : environments.of_enterprise(enterprise.id)) {
    // Creates the entry even for an environment without members, which is what lets
    // reads_environment use at() without a throw.
    auto& rights = environment_rights_[e.id];
    for (const auto& m : environments.members(e.id)) rights[m.user.id] = m.role;
    environments_.emplace(e.id, std::move(e));
  }
}

std::optional<store::Role> ChatDirectory::role_of(std::int64_t user_id) const {
  for (const auto& [user, role] : members_) {
    if (user.id == user_id) return role;
  }
  return std::nullopt;
}

// The pointer leads into members_, so it must not be used after the directory is gone.
const store::BoardUser* ChatDirectory::member(std::int64_t user_id) const {
  for (const auto& entry : members_) {
    if (entry.first.id == user_id) return &entry.first;
  }
  return nullptr;
}

const store::Environment* ChatDirectory::environment(std::int64_t id) const {
  const auto it = environments_.find(id);
  return it == environments_.end() ? nullptr : &it->second;
}

bool ChatDirectory::reads_environment(std::int64_t environment_id, std::int64_t user_id) const {
  const store::Environment* e = environment(environment_id);
  const auto role = role_of(user_id);
  if (!e || !role) return false;
  const auto& rights = environment_rights_.at(environment_id);
  const auto right = rights.find(user_id);
  return may_see(*e, *role, right == rights.end() ? std::nullopt : std::optional(right->second));
}

// Reads the rows once per conversation and keeps them, so asking about every member costs one
// query. Rows changed in the database after the first call are not seen by this directory. The
// reference stays valid while other conversations are added, as std::map does not move its
// elements.
const std::vector<store::ChatParticipant>& ChatDirectory::rows(std::int64_t chat_id) const {
  auto it = rows_.find(chat_id);
  if (it == rows_.end()) {
    it = rows_.emplace(chat_id, store::ChatRepository(db_).participant_rows(chat_id)).first;
  }
  return it->second;
}

bool ChatDirectory::may_read(const store::Chat& chat, std::int64_t user_id) const {
  if (chat.enterprise_id != enterprise_.id || !role_of(user_id)) return false;
  if (chat.kind == "environment") {
    return chat.environment_id && reads_environment(*chat.environment_id, user_id);
  }
  // Being a member of the organisation is enough for a public channel; what remains, direct
  // conversations and private channels, needs a participant row.
  if (chat.kind == "channel" && !chat.is_private_channel()) return true;
  const auto& list = rows(chat.id);
  return std::any_of(list.begin(), list.end(),
                     [&](const store::ChatParticipant& p) { return p.user.id == user_id; });
}

std::vector<store::ChatParticipant> ChatDirectory::participants(const store::Chat& chat) const {
  std::vector<store::ChatParticipant> list;
  if (chat.kind == "direct" || chat.is_private_channel()) {
    for (const auto& p : rows(chat.id)) {
      // Leaves out people who have a row but are no longer in the organisation, in line with
      // may_read.
      if (role_of(p.user.id)) list.push_back(p);
    }
    return list;
  }
  for (const auto& [user, role] : members_) {
    if (may_read(chat, user.id)) list.push_back({user, chat_role(chat, user.id)});
  }
  return list;
}

std::string ChatDirectory::chat_role(const store::Chat& chat, std::int64_t user_id) const {
  for (const auto& p : rows(chat.id)) {
    if (p.user.id == user_id) return p.role;
  }
  return "member";
}

bool ChatDirectory::may_administer(const store::Chat& chat, std::int64_t user_id) const {
  // Reading comes first, so even an organisation manager cannot administer a private channel
  // without having a row in it.
  if (!chat.is_channel() || !may_read(chat, user_id)) return false;
  const auto role = role_of(user_id);
  return (role && *role != store::Role::kMember) || chat_role(chat, user_id) != "member";
}

bool ChatDirectory::may_post(const store::Chat& chat, std::int64_t user_id) const {
  if (!may_read(chat, user_id)) return false;
  // Only the role in the channel counts here, unlike in may_administer: a manager of the
  // organisation with no row is "member" and may not post when the channel is limited to admins.
  return !chat.is_channel() || !chat.only_admins_can_post || chat_role(chat, user_id) != "member";
}

}  // namespace vorn::api
