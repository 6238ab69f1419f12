#pragma once
// Telling a user of something that concerns them. Every cause (a card assigned, a mention, a
// chat message, a deadline reached …) calls notify(): it stores the notification in the
// recipient's own language, owes them an e-mail when their preferences ask for one, and queues
// "notification.received" on their member channel (`private-enterprise.{e}.user.{u}`, with the
// record in `data`) unless their do-not-disturb period is on.
#include <cstdint>
#include <optional>
#include <string>

#include "api/live/live_events.hpp"
#include "store/database.hpp"

namespace vorn::api {

struct NotificationDraft {
  std::int64_t user_id = 0;        // who is told
  std::int64_t actor_id = 0;       // who acted (0: the service); never told of their own act
  std::int64_t enterprise_id = 0;  // 0: outside any organisation
  // The kind: "responsable_card", "card_updated", "card_mention", "comment_mention",
  // "note_mention", "deadline_reached", "recurrent_card", "message_received", "chat_mention",
  // "promoted", "trash_restored", "role_changed", "enterprise_invite".
  std::string type;
  std::optional<std::int64_t> card_id;         // route and {local} come from the card …
  std::optional<std::int64_t> environment_id;  // … placed in this environment
  std::optional<std::int64_t> chat_id;         // … or the conversation, or the environment
  std::string local;                           // where, when no target names it
  std::optional<std::string> sender_name;      // invitations: who invited
  // False when the cause already alerts the window itself (a chat message): the notification
  // is only stored.
  bool push = true;
};

// Call after (or inside) the change's transaction and before `live.publish()`. Answers the new
// notification's id; nothing when the recipient is the actor, is not (or no longer) a member of
// the organisation, or switched notifications off there.
std::optional<std::int64_t> notify(store::Connection& db, LiveEvents& live,
                                   const NotificationDraft& draft);

}  // namespace vorn::api
