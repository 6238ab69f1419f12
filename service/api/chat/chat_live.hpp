#pragma once
// Where chat events go: the conversation's channel and the member channels of its readers.
#include <nlohmann/json.hpp>
#include <string>

#include "api/chat/chat_directory.hpp"
#include "api/live/live_events.hpp"

namespace vorn::api {

// Queues `event` with {"data": data} on the conversation's channel.
void to_chat(LiveEvents& live, const store::Chat& chat, const std::string& event,
             const nlohmann::json& data, std::int64_t actor_id);
// Queues it on the member channel of one user of the organisation.
void to_member(LiveEvents& live, const store::Chat& chat, std::int64_t user_id,
               const std::string& event, const nlohmann::json& data, std::int64_t actor_id);
// Queues it on the member channel of every reader but `except_user` (0: nobody left out).
void to_readers(LiveEvents& live, const store::Chat& chat, const ChatDirectory& directory,
                const std::string& event, const nlohmann::json& data, std::int64_t actor_id,
                std::int64_t except_user = 0);

}  // namespace vorn::api
