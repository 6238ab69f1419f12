#pragma once
// Who is online: a member is "online" while a push connection of theirs holds their own user
// channel ("private-user.{id}", which every signed-in window joins), else "offline". Read from the
// push hub when a conversation record is answered.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "push/channel_registry.hpp"

namespace vorn::api {

class ChatPresence {
 public:
  explicit ChatPresence(const push::ChannelRegistry& registry) : registry_(registry) {}
  bool online(std::int64_t user_id) const;
  // Sets `status` of each participant (and of its `user`) of a conversation record and, for a
  // direct conversation, the record's own `status` from the member other than `viewer_id`.
  void mark(nlohmann::json& record, std::int64_t viewer_id) const;

 private:
  const push::ChannelRegistry& registry_;
};

}  // namespace vorn::api
