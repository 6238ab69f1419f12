/*
 * Turns card events into notifications by choosing the recipients and handing one draft for each
 * to notify. An assignment goes to the person named, a change to the card's responsibles, and
 * mentions to the people mentioned. The database connection and the live events come from the
 * caller and are passed through to notify.
 */
#include "api/notifications/card_notices.hpp"

#include <set>

#include "api/notifications/notify.hpp"
#include "store/card_faces.hpp"
#include "store/cards.hpp"
#include "store/notifications.hpp"

// Drafts are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {

void notify_card_assigned(store::Connection& db, LiveEvents& live, std::int64_t enterprise_id,
                          std::int64_t card_id, std::int64_t assignee_id, std::int64_t actor_id) {
  // The notice points to the first environment the card is in, or to none when it is in no
  // environment.
  const auto pivots = store::CardRepository(db).pivots_of(card_id);
  notify(db, live,
         {.user_id = assignee_id,
          .actor_id = actor_id,
          .enterprise_id = enterprise_id,
          .type = "responsable_card",
          .card_id = card_id,
          .environment_id =
              pivots.empty() ? std::nullopt : std::optional(pivots.front().environment_id)});
}

void notify_card_updated(store::Connection& db, LiveEvents& live, const store::Card& card,
                         std::int64_t actor_id) {
  // Changes to a private card notify nobody, not even its responsibles.
  if (card.is_private) return;
  const auto faces = store::card_faces(db, {card.id});
  const auto face = faces.find(card.id);
  // Leaves before the pivots are read when there is nobody to tell.
  if (face == faces.end() || face->second.responsables.empty()) return;
  const auto pivots = store::CardRepository(db).pivots_of(card.id);
  store::NotificationRepository notifications(db);
  for (const auto& link : face->second.responsables) {
    // Skips whoever made the change and anyone with an unread update notice for this card. Several
    // edits in a row thus leave one notice until it is read.
    if (link.user.id == actor_id ||
        notifications.has_unread_about_card(link.user.id, card.id, "card_updated"))
      continue;
    notify(db, live,
           {.user_id = link.user.id,
            .actor_id = actor_id,
            .enterprise_id = card.enterprise_id,
            .type = "card_updated",
            .card_id = card.id,
            .environment_id =
                pivots.empty() ? std::nullopt : std::optional(pivots.front().environment_id)});
  }
}

void notify_card_mentions(store::Connection& db, LiveEvents& live, std::int64_t enterprise_id,
                          std::int64_t card_id, std::int64_t environment_id, std::int64_t author_id,
                          const std::vector<std::int64_t>& mentioned, MentionPlace place) {
  // Any place other than a comment or a description counts as a note.
  const char* type = place == MentionPlace::kComment       ? "comment_mention"
                     : place == MentionPlace::kDescription ? "card_mention"
                                                           : "note_mention";
  // The set drops repeated mentions: 4, 9, 4 notifies 4 and 9 once each. It also serves as the
  // lookup for the responsibles below.
  const std::set<std::int64_t> told(mentioned.begin(), mentioned.end());
  for (const std::int64_t user : told) {
    notify(db, live,
           {.user_id = user,
            .actor_id = author_id,
            .enterprise_id = enterprise_id,
            .type = type,
            .card_id = card_id,
            .environment_id = environment_id});
  }
  if (place != MentionPlace::kComment) return;
  // A comment also reaches the card's responsibles that it did not mention.
  const auto faces = store::card_faces(db, {card_id});
  const auto face = faces.find(card_id);
  if (face == faces.end()) return;
  for (const auto& link : face->second.responsables) {
    // A responsible who was mentioned already has the mention notice and gets no second one for
    // the same comment.
    if (told.contains(link.user.id)) continue;
    notify(db, live,
           {.user_id = link.user.id,
            .actor_id = author_id,
            .enterprise_id = enterprise_id,
            .type = "card_comment",
            .card_id = card_id,
            .environment_id = environment_id});
  }
}

}  // namespace vorn::api
