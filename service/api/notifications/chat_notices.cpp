#include "api/notifications/chat_notices.hpp"

#include <algorithm>

#include "api/notifications/notify.hpp"

// Drafts are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {

void notify_chat_reader(store::Connection& db, LiveEvents& live, const store::Chat& chat,
                        std::int64_t reader_id, std::int64_t author_id,
                        const std::vector<std::optional<std::int64_t>>& mentions) {
  // A mention without a user is the one of everybody ("all").
  const bool mentioned = std::any_of(mentions.begin(), mentions.end(),
                                     [&](const auto& m) { return !m || *m == reader_id; });
  if (!mentioned && chat.kind != "direct") return;
  notify(db, live,
         {.user_id = reader_id,
          .actor_id = author_id,
          .enterprise_id = chat.enterprise_id,
          .type = mentioned ? "chat_mention" : "message_received",
          .chat_id = chat.id,
          .push = mentioned});
}

}  // namespace vorn::api
