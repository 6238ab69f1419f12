#include "store/card_order.hpp"

#include <algorithm>

#include "core/time.hpp"
#include "store/column_cards.hpp"
#include "store/rank.hpp"

namespace vorn::store {
namespace {

// Placements of the column before `key` (in column order), trashed cards included, `moving` left
// out: read from the column's index alone.
std::int64_t raw_before(Connection& db, std::int64_t pipeline_id, const CardCursor& key,
                        std::int64_t moving) {
  auto q = db.query(
      "SELECT COUNT(*) FROM card_pivots WHERE pipeline_id = ? AND (sort_card, id) < (?, ?) AND "
      "id != ?",
      pipeline_id, key.key, key.pivot_id, moving);
  return q->step() ? q->int64(0) : 0;
}

}  // namespace

CardMove move_placement(Connection& db, const CardPivot& pivot, std::int64_t pipeline_id,
                        std::int64_t index) {
  CardMove move;
  move.before = pivot;
  move.after = pivot;
  const CardCursor here{CardSortField::kRank, pivot.sort_card, pivot.id};
  auto earlier = [](const CardCursor& a, const CardCursor& b) {
    return std::pair(a.key, a.pivot_id) < std::pair(b.key, b.pivot_id);
  };
  {
    std::int64_t trashed_before = 0;
    for (const auto& t : trashed_placements(db, pivot.pipeline_id))
      trashed_before += earlier(t, here) ? 1 : 0;
    move.from_position = raw_before(db, pivot.pipeline_id, here, pivot.id) - trashed_before;
  }
  const std::vector<CardCursor> trashed = trashed_placements(db, pipeline_id);
  {
    // The live cards of the target column, the moving one left out.
    const std::int64_t others =
        ColumnCards(db, {}).count(pipeline_id) - (pipeline_id == pivot.pipeline_id ? 1 : 0);
    move.to_position = std::clamp<std::int64_t>(index, 0, others);
  }
  if (pipeline_id == pivot.pipeline_id && move.to_position == move.from_position) return move;
  move.changed = true;
  // The index among all placements of the column: trashed ones standing before the place count.
  std::int64_t raw_index = move.to_position;
  for (std::size_t k = 0; k < trashed.size(); ++k) {
    const std::int64_t live_before =
        raw_before(db, pipeline_id, trashed[k], pivot.id) - static_cast<std::int64_t>(k);
    if (live_before < move.to_position) ++raw_index;
  }
  move.after.pipeline_id = pipeline_id;
  move.after.sort_card =
      Ranker(db, {"card_pivots", "sort_card", "pipeline_id", pipeline_id}).rank_at(raw_index,
                                                                                    pivot.id);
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
