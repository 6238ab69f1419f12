#pragma once
// Card mentions as notifications: the entry point of the card-detail requests (comments, the
// description, notes). Each mentioned member but the author gets one notification of the place.
#include <cstdint>
#include <vector>

#include "api/live/live_events.hpp"
#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::api {

// "responsable_card" to a member made responsible for a card by someone else (the card's
// environment is where it was first placed).
void notify_card_assigned(store::Connection& db, LiveEvents& live, std::int64_t enterprise_id,
                          std::int64_t card_id, std::int64_t assignee_id, std::int64_t actor_id);

// "card_updated" to the responsibles of a card someone else changed (not of a private card).
// One unread notice per card and person at a time: a burst of edits tells them once.
void notify_card_updated(store::Connection& db, LiveEvents& live, const store::Card& card,
                         std::int64_t actor_id);

enum class MentionPlace {
  kComment,      // "comment_mention"
  kDescription,  // "card_mention"
  kNote,         // "note_mention"
};

// Call inside or after the change's transaction and before `live.publish()`; repeated ids are
// told once. A comment also tells the card's responsibles it did not mention ("card_comment").
void notify_card_mentions(store::Connection& db, LiveEvents& live, std::int64_t enterprise_id,
                          std::int64_t card_id, std::int64_t environment_id, std::int64_t author_id,
                          const std::vector<std::int64_t>& mentioned, MentionPlace place);

}  // namespace vorn::api
