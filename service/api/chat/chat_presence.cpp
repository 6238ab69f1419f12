/*
 * Derives online status from the push registry's subscriber counts at the moment of the call and
 * writes it into an already built conversation record. It keeps no status itself, so a later
 * change shows up only in a record marked again.
 */
#include "api/chat/chat_presence.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace vorn::api {

bool ChatPresence::online(std::int64_t user_id) const {
  return registry_.subscriber_count("private-user." + std::to_string(user_id)) > 0;
}

void ChatPresence::mark(nlohmann::json& record, std::int64_t viewer_id) const {
  auto participants = record.find("participants");
  if (participants == record.end() || !participants->is_array()) return;
  const bool direct = record.value("kind", "") == "direct";
  for (auto& participant : *participants) {
    if (!participant.is_object() || !participant.contains("user")) continue;
    auto& user = participant["user"];
    const std::int64_t id = user.value("id", std::int64_t{0});
    const char* status = online(id) ? "online" : "offline";
    participant["status"] = status;
    user["status"] = status;
    // Conversations of another kind get no status of their own here.
    if (direct && id != viewer_id) record["status"] = status;
  }
}

}  // namespace vorn::api
