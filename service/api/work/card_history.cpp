#include "api/work/card_history.hpp"

#include "api/cards/card_replies.hpp"
#include "api/cards/related_cards.hpp"
#include "api/work/work_json.hpp"
#include "store/cards.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {

store::HistoryEntry append_history(store::Connection& db, LiveEvents& events,
                                   const store::HistoryChange& change) {
  store::CardRepository cards(db);
  const auto card = cards.by_id(change.card_id);
  if (!card) throw std::invalid_argument("history for an unknown card");
  store::HistoryEntry entry = store::HistoryRepository(db).append(change);
  // The event is built after the commit, outside the writers' turn.
  events.later([&db, &events, card = *card, entry, actor = change.user_id.value_or(0)] {
    store::CardRepository cards(db);
    const auto chain = cards.ancestors(card);
    const store::Card& top = chain.empty() ? card : chain.front();
    std::vector<store::HistoryEntry> line{entry};
    RelatedCards::for_broadcast().mask(line);
    const nlohmann::json data = {
        {"card_id", card.id}, {"card_uuid", card.uuid}, {"entry", history_entry_json(line[0])}};
    // The line tells what changed: in a column that shows members only their own cards, only
    // those who may read the card are told it.
    store::PipelineRepository pipelines(db);
    for (const auto& placement : cards.pivots_of(top.id)) {
      const auto column = pipelines.by_id(placement.pipeline_id);
      placement_event(db, events, card, top, placement.environment_id,
                      column && column->only_responsable_card, "card.history_appended", data,
                      nullptr, actor, true);
    }
  });
  return entry;
}

}  // namespace vorn::api
