#pragma once
// Chat messages as notifications: a reader mentioned by name or with "all" gets "chat_mention"
// (pushed); the other party of a direct conversation gets "message_received" (stored only: the
// chat's own "chat.message.received" already alerts the window). Messages in channels and
// environment conversations that do not mention the reader make none.
#include <cstdint>
#include <optional>
#include <vector>

#include "api/live/live_events.hpp"
#include "store/chat_records.hpp"
#include "store/database.hpp"

namespace vorn::api {

void notify_chat_reader(store::Connection& db, LiveEvents& live, const store::Chat& chat,
                        std::int64_t reader_id, std::int64_t author_id,
                        const std::vector<std::optional<std::int64_t>>& mentions);

}  // namespace vorn::api
