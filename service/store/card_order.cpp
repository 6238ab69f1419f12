#include "store/card_order.hpp"

#include <algorithm>

#include "core/time.hpp"
#include "store/rank.hpp"

namespace vorn::store {
namespace {

constexpr const char* kLiveCard =
    "NOT EXISTS (SELECT 1 FROM cards c WHERE c.id = card_pivots.card_id AND c.deleted_at IS NOT "
    "NULL)";

RankedList live_cards_of(std::int64_t pipeline_id) {
  return {"card_pivots", "sort_card", "pipeline_id", pipeline_id, kLiveCard};
}

}  // namespace

CardMove move_placement(Connection& db, const CardPivot& pivot, std::int64_t pipeline_id,
                        std::int64_t index) {
  CardMove move;
  move.before = pivot;
  move.after = pivot;
  {
    auto q = db.query(std::string("SELECT COUNT(*) FROM card_pivots WHERE pipeline_id = ? AND "
                                  "(sort_card, id) < (?, ?) AND ") +
                          kLiveCard,
                      pivot.pipeline_id, pivot.sort_card, pivot.id);
    move.from_position = q->step() ? q->int64(0) : 0;
  }
  {
    auto q = db.query(
        std::string("SELECT COUNT(*) FROM card_pivots WHERE pipeline_id = ? AND id != ? AND ") +
            kLiveCard,
        pipeline_id, pivot.id);
    const std::int64_t others = q->step() ? q->int64(0) : 0;
    move.to_position = std::clamp<std::int64_t>(index, 0, others);
  }
  if (pipeline_id == pivot.pipeline_id && move.to_position == move.from_position) return move;
  move.changed = true;
  move.after.pipeline_id = pipeline_id;
  move.after.sort_card = Ranker(db, live_cards_of(pipeline_id)).rank_at(move.to_position, pivot.id);
  db.run("UPDATE card_pivots SET pipeline_id = ?, sort_card = ? WHERE id = ?", pipeline_id,
         move.after.sort_card, pivot.id);
  if (pipeline_id != pivot.pipeline_id && pivot.environment_id == pivot.default_environment) {
    // The card's own column follows its placement in the environment it was created in.
    db.run("UPDATE cards SET pipeline_id = ?, updated_at = ? WHERE id = ?", pipeline_id,
           clock::now_seconds(), pivot.card_id);
  }
  return move;
}

}  // namespace vorn::store
