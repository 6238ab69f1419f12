#include "store/card_order.hpp"

#include <algorithm>

#include "core/time.hpp"
#include "store/column_cards.hpp"
#include "store/column_orders.hpp"
#include "store/rank.hpp"

namespace vorn::store {
namespace {

RankedPlacement ranked(const CardCursor& c) { return {c.key, c.pivot_id}; }

}  // namespace

CardMove move_placement(Connection& db, const CardPivot& pivot, std::int64_t pipeline_id,
                        std::int64_t index) {
  CardMove move;
  move.before = pivot;
  move.after = pivot;
  const bool same = pipeline_id == pivot.pipeline_id;
  const RankedPlacement here{pivot.sort_card, pivot.id};
  // Both orders from the copies kept between moves (store/column_orders.hpp): positions are
  // found in them rather than by counting the columns' index rows.
  ColumnOrders& orders = column_orders();
  const ColumnOrders::Stamped source = orders.read(db, pivot.pipeline_id);
  const ColumnOrders::Stamped target = same ? source : orders.read(db, pipeline_id);
  const std::int64_t raw_from = position_in(*source.order, here);
  if (raw_from >= static_cast<std::int64_t>(source.order->size()) ||
      (*source.order)[static_cast<std::size_t>(raw_from)].id != pivot.id)
    throw DatabaseError(SQLITE_CORRUPT, "the moved placement is missing from its column");
  // Positions count the live cards only: the trashed ones (usually none) are read from the trash.
  const std::vector<CardCursor> trashed_from = trashed_placements(db, pivot.pipeline_id);
  const std::vector<CardCursor> trashed = same ? trashed_from : trashed_placements(db, pipeline_id);
  move.from_position =
      raw_from - std::count_if(trashed_from.begin(), trashed_from.end(), [&](const CardCursor& t) {
        return position_in(*source.order, ranked(t)) < raw_from;
      });
  {
    // The live cards of the target column, the moving one left out.
    const auto others =
        static_cast<std::int64_t>(target.order->size() - trashed.size()) - (same ? 1 : 0);
    move.to_position = std::clamp<std::int64_t>(index, 0, others);
  }
  if (same && move.to_position == move.from_position) return move;
  move.changed = true;
  // The target's placements without the moving one, by index.
  const auto others_size = static_cast<std::int64_t>(target.order->size()) - (same ? 1 : 0);
  auto other = [&](std::int64_t i) {
    return (*target.order)[static_cast<std::size_t>(same && i >= raw_from ? i + 1 : i)];
  };
  // The index among all placements of the column: trashed ones standing before the place count.
  std::int64_t raw_index = move.to_position;
  for (std::size_t k = 0; k < trashed.size(); ++k) {
    std::int64_t before = position_in(*target.order, ranked(trashed[k]));
    if (same && raw_from < before) --before;
    if (before - static_cast<std::int64_t>(k) < move.to_position) ++raw_index;
  }
  const std::optional<double> rank =
      rank_between(raw_index > 0 ? std::optional(other(raw_index - 1).rank) : std::nullopt,
                   raw_index < others_size ? std::optional(other(raw_index).rank) : std::nullopt);
  move.after.pipeline_id = pipeline_id;
  // A gap too small to split: the items around it are respaced (their copy is then stale).
  move.after.sort_card = rank ? *rank
                              : Ranker(db, {"card_pivots", "sort_card", "pipeline_id", pipeline_id})
                                    .rank_at(raw_index, pivot.id);
  db.run("UPDATE card_pivots SET pipeline_id = ?, sort_card = ? WHERE id = ?", pipeline_id,
         move.after.sort_card, pivot.id);
  if (!same && pivot.environment_id == pivot.default_environment) {
    // The card's own column follows its placement in the environment it was created in.
    db.run("UPDATE cards SET pipeline_id = ?, updated_at = ? WHERE id = ?", pipeline_id,
           clock::now_seconds(), pivot.card_id);
  }
  if (rank) {
    // The orders as this move leaves them, for the next move (at the stamps it gave them).
    ColumnOrder from = *source.order;
    from.erase(from.begin() + raw_from);
    ColumnOrder to = same ? std::move(from) : *target.order;
    const RankedPlacement placed{move.after.sort_card, pivot.id};
    to.insert(to.begin() + position_in(to, placed), placed);
    if (!same) orders.keep(db, pivot.pipeline_id, std::move(from));
    orders.keep(db, pipeline_id, std::move(to));
  }
  return move;
}

}  // namespace vorn::store
