/*
 * Builds the JSON form in which a card is answered or broadcast, and queues card events on
 * environment channels. `card_record` gives the base form and `card_item` wraps it with placement
 * ids. `card_event` climbs to the top-level card, repeats one event for each of its placements and
 * hands each to `placement_event`, which splits the readers when the column shows members only
 * their own cards. `card_event_after_commit` puts off the same work until the queued events are
 * published, and reads the card again then.
 */
#include "api/cards/card_replies.hpp"

#include "api/inputs/inputs.hpp"
#include "api/work/work_json.hpp"
#include "core/time.hpp"
#include "store/cards.hpp"
#include "store/inputs.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {

using nlohmann::json;

json card_record(store::Connection& db, const store::Card& card, const RelatedCards& related) {
  store::CardRepository cards(db);
  store::CardDetails details = cards.details(card);
  // A child borrows the placements of `chain.front()`, its top-level ancestor. A card without a
  // parent keeps its own list, even an empty one.
  if (card.parent_card_id && details.placements.empty()) {
    const auto chain = cards.ancestors(card);
    if (!chain.empty()) details.placements = cards.details(chain.front()).placements;
  }
  json record = card_json(card, &details);
  // Values in the form card faces draw, so a card passed on in an event keeps showing them.
  auto values = store::InputRepository(db).values_of_card(card.id);
  // Masking works on the stored values, before they become JSON, so the record never holds a name
  // that `related` withholds.
  related.mask(values);
  record["inputs"] = card_input_values(db, values);
  record["deleted_at"] = card.deleted_at ? json(clock::iso8601(*card.deleted_at)) : json(nullptr);
  return record;
}

json card_item(store::Connection& db, const store::Card& card,
               const std::optional<store::CardPivot>& pivot, const RelatedCards& related) {
  json record = card_record(db, card, related);
  // The copy has to be taken before `record` is moved into `card` on the next line; the card's
  // fields then stand both at the top level and inside `card`.
  json item = record;
  item["card"] = std::move(record);
  item["card_id"] = card.id;
  item["card_pivot_id"] = pivot ? json(pivot->id) : json(nullptr);
  // The fallback reads the inner `card`, because `record` has been moved from by now.
  item["pipeline_id"] = pivot ? json(pivot->pipeline_id) : item["card"]["pipeline_id"];
  item["environment_id"] = pivot ? json(pivot->environment_id) : json(nullptr);
  item["sort_card"] = pivot ? json(pivot->sort_card) : json(nullptr);
  return item;
}

void placement_event(store::Connection& db, LiveEvents& events, const store::Card& card,
                     const store::Card& top, std::int64_t environment_id, bool own_cards_column,
                     std::string event, json data, json withheld, std::int64_t actor_id,
                     bool to_acting_window) {
  std::string channel = environment_channel(card.enterprise_id, environment_id);
  if (!own_cards_column) {
    events.add(std::move(channel), std::move(event), std::move(data), actor_id, to_acting_window);
    return;
  }
  events.add_for(std::move(channel), std::move(event), std::move(data),
                 store::CardRepository(db).own_cards_column_readers(card, top, environment_id),
                 std::move(withheld), actor_id, to_acting_window);
}

json withheld_card_event(const store::Card& card, std::int64_t environment_id,
                         std::int64_t pipeline_id) {
  // They may hold the card from before it came here, or before it left them: they drop it.
  json withheld = {{"card_id", card.id},
                   {"environment_id", environment_id},
                   {"pipeline_id", pipeline_id},
                   {"restricted", true}};
  if (card.parent_card_id) withheld["parent_card_id"] = *card.parent_card_id;
  return withheld;
}

void card_event(store::Connection& db, LiveEvents& events, const store::Card& card,
                const std::string& event, json data, std::int64_t actor_id) {
  store::CardRepository cards(db);
  const auto chain = cards.ancestors(card);
  // `top` refers into `chain` or to `card` itself, so `chain` must stay alive and unchanged for
  // the whole loop below.
  const store::Card& top = chain.empty() ? card : chain.front();
  if (top.is_private) return;
  store::PipelineRepository pipelines(db);
  for (const auto& pivot : cards.pivots_of(top.id)) {
    // Each placement gets its own copy, so the ids written for one never reach the next. A
    // `pipeline_id` supplied by the caller wins over the placement's, while `environment_id` is
    // overwritten every time.
    json payload = data;
    payload["environment_id"] = pivot.environment_id;
    if (!payload.contains("pipeline_id")) payload["pipeline_id"] = pivot.pipeline_id;
    const auto column = pipelines.by_id(pivot.pipeline_id);
    placement_event(db, events, card, top, pivot.environment_id,
                    column && column->only_responsable_card, event, std::move(payload),
                    withheld_card_event(card, pivot.environment_id, pivot.pipeline_id), actor_id);
  }
}

void card_event_after_commit(store::Connection& db, LiveEvents& events, std::int64_t card_id,
                             const std::string& event, std::int64_t actor_id, json data) {
  // `db` and `events` are captured by reference and must outlive the queue; the rest is held by
  // value. The lambda is `mutable` because it completes `data` and then moves it out.
  events.later([&db, &events, card_id, event, actor_id, data = std::move(data)]() mutable {
    store::CardRepository cards(db);
    const auto card = cards.by_id(card_id);
    // A card that can no longer be found by the time of publishing gets no event.
    if (!card) return;
    const auto pivots = cards.pivots_of(card->id);
    data["card"] =
        card_item(db, *card, pivots.empty() ? std::nullopt : std::optional(pivots.front()),
                  RelatedCards::for_broadcast());
    card_event(db, events, *card, event, std::move(data), actor_id);
  });
}

}  // namespace vorn::api
