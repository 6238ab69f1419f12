/*
 * Turns one chat event into queued live events, wrapping the payload as {"data": ...} and tagging
 * it with the acting user. The conversation channel takes a single entry, while reaching the
 * readers means one entry per participant, each queued through the single-member function.
 */
#include "api/chat/chat_live.hpp"

#include "api/chat/chat_json.hpp"

namespace vorn::api {

void to_chat(LiveEvents& live, const store::Chat& chat, const std::string& event,
             const nlohmann::json& data, std::int64_t actor_id) {
  live.add(chat_channel(chat.id), event, {{"data", data}}, actor_id);
}

void to_member(LiveEvents& live, const store::Chat& chat, std::int64_t user_id,
               const std::string& event, const nlohmann::json& data, std::int64_t actor_id) {
  live.add(member_channel(chat.enterprise_id, user_id), event, {{"data", data}}, actor_id);
}

void to_readers(LiveEvents& live, const store::Chat& chat, const ChatDirectory& directory,
                const std::string& event, const nlohmann::json& data, std::int64_t actor_id,
                std::int64_t except_user) {
  // Only except_user is left out; actor_id is passed along and excludes nobody here.
  for (const auto& p : directory.participants(chat)) {
    if (p.user.id != except_user) to_member(live, chat, p.user.id, event, data, actor_id);
  }
}

}  // namespace vorn::api
