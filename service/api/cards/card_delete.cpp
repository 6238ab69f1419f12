// Deleting a card puts it in the organisation's trash with its deletion time; nothing is
// destroyed here (permanent deletion is the trash's). With `destroy` true the card's subtasks and
// checklist items, at any depth, go to the trash with it, carrying the same deletion time so the
// trash can restore them together. With `destroy` false its checklist items stay with it (they
// come back with the card), and its subtasks are kept on the board: they move up to the card's
// parent, or, for a top-level card, take its place in each of its columns (a private card's
// become private cards of its owner).
#include "api/cards/card_access.hpp"
#include "api/cards/card_replies.hpp"
#include "api/cards/card_routes.hpp"
#include "api/cards/card_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "core/time.hpp"
#include "store/cards.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Queues "card.deleted" for the card on each of its environments.
void deleted_event(store::Connection& db, LiveEvents& events, const store::Card& card,
                   std::int64_t actor_id) {
  card_event(db, events, card, "card.deleted",
             {{"card_id", card.id},
              {"card_uuid", card.uuid},
              {"parent_card_id", card.parent_card_id ? json(*card.parent_card_id) : json(nullptr)}},
             actor_id);
}

// The card's subtasks leave it before it goes to the trash (see above).
void keep_subtasks(store::Connection& db, LiveEvents& events, std::int64_t actor_id,
                   const store::Card& card) {
  store::CardRepository cards(db);
  const auto pivots = cards.pivots_of(card.id);
  for (const store::Card& child : cards.live_children(card.id, false)) {
    if (card.parent_card_id) {
      cards.set_parent(child.id, card.parent_card_id, false);
    } else {
      cards.set_parent(child.id, std::nullopt, false);
      store::Card lifted = cards.by_id(child.id).value_or(child);
      lifted.is_private = card.is_private;
      lifted.pipeline_id = std::nullopt;
      cards.save(lifted);
      if (card.is_private && card.user_id)
        db.run("UPDATE cards SET user_id = ? WHERE id = ?", *card.user_id, child.id);
      for (const auto& p : pivots)
        cards.place(child.id, p.environment_id, p.pipeline_id, cards.index_in_column(p) + 1,
                    p.default_environment);
    }
    const store::Card moved = cards.by_id(child.id).value_or(child);
    const auto placed = cards.pivots_of(moved.id);
    card_event(db, events, moved, card.parent_card_id ? "card.updated" : "card.created",
               {{"top", false},
                {"card",
                 card_item(db, moved, placed.empty() ? std::nullopt : std::optional(placed.front()),
                           RelatedCards::for_broadcast())}},
               actor_id);
  }
}

// DELETE /card/{card}?destroy=true|false (true when absent).
http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, parse_id(request.param("card")));
  const std::string destroy = request.query_value("destroy").value_or("true");
  const bool with_children = destroy != "false" && destroy != "0";
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  // The events name the card's columns, so they are queued while it is still placed.
  deleted_event(*db, events, a.card, user.id);
  append_history(*db, events,
                 {.card_id = a.card.id,
                  .user_id = user.id,
                  .type = "remove",
                  .field = "card",
                  .old_value = a.card.title});
  if (!with_children) keep_subtasks(*db, events, user.id, a.card);
  store::CardRepository(*db).trash(a.card.id, clock::now_seconds(), with_children);
  tx.commit();
  events.publish();
  return http::Response::json({{"card_id", a.card.id}, {"message", t(card_texts::kDeleted)}});
}

}  // namespace

void register_card_deletion(http::Router& router, ServiceContext& ctx) {
  router.del("/api/card/{card}", handler(ctx, remove));
}

}  // namespace vorn::api
