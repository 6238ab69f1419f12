#pragma once
// What card requests answer and broadcast: the card with its related lists, the board item form
// (the card with its placement ids), and the "card.*" events on the channel of every environment
// the card shows in.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/cards/related_cards.hpp"
#include "api/live/live_events.hpp"
#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::api {

// The card with its responsible members, labels, counters and placements (those of its
// top-level card for a child, whose own list is empty); its relation values name what `related`
// lets them.
nlohmann::json card_record(store::Connection& db, const store::Card& card,
                           const RelatedCards& related);
// The card as a column item: the record plus `card_id`, `card_pivot_id`, `pipeline_id`,
// `sort_card` and the inner `card`; without a placement the two placement fields are null.
nlohmann::json card_item(store::Connection& db, const store::Card& card,
                         const std::optional<store::CardPivot>& pivot, const RelatedCards& related);
// Queues `event` about `card` (whose top-level card is `top`) on the channel of its placement in
// `environment_id`. In a column that shows members only their own cards (`own_cards_column`) it
// goes whole only to those who may read the card there; the other members get `withheld`, or
// nothing when it is null.
void placement_event(store::Connection& db, LiveEvents& events, const store::Card& card,
                     const store::Card& top, std::int64_t environment_id, bool own_cards_column,
                     std::string event, nlohmann::json data, nlohmann::json withheld,
                     std::int64_t actor_id, bool to_acting_window = false);
// What the members who may not read a card of such a column learn of a card event: that the
// card at this place is not theirs to show.
nlohmann::json withheld_card_event(const store::Card& card, std::int64_t environment_id,
                                   std::int64_t pipeline_id);
// Queues `event` for every environment the card's top-level card is placed in, `data` completed
// with that placement's `environment_id` and `pipeline_id` (for a child, its top-level card's).
// Private cards have no environment and broadcast nothing.
void card_event(store::Connection& db, LiveEvents& events, const store::Card& card,
                const std::string& event, nlohmann::json data, std::int64_t actor_id);
// `card_event` with the card as it is once committed (`card` = its item at its first
// placement, naming no related card, `data` adding to it), built when the events are published
// rather than while the writers' turn is held. `db` must stay with the caller until then.
void card_event_after_commit(store::Connection& db, LiveEvents& events, std::int64_t card_id,
                             const std::string& event, std::int64_t actor_id,
                             nlohmann::json data = nlohmann::json::object());

}  // namespace vorn::api
