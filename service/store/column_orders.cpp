/*
 * Caches sorted column orders behind one mutex. read fetches the column's stamp, returns the
 * cached copy if its stamp is equal, and otherwise loads the order by SQL; keep stores an order
 * its caller already has. Both store through put, which bounds the map by dropping the least
 * recently used column.
 */
#include "store/column_orders.hpp"

#include <algorithm>

namespace vorn::store {
namespace {

bool earlier(const RankedPlacement& a, const RankedPlacement& b) {
  return std::pair(a.rank, a.id) < std::pair(b.rank, b.id);
}

}  // namespace

std::int64_t position_in(const ColumnOrder& order, const RankedPlacement& placement) {
  // Needs order sorted by rank, then id. In (1, 4), (2, 7) the placement (2, 5) gets 1, and one
  // beyond the last gets the size.
  return std::lower_bound(order.begin(), order.end(), placement, earlier) - order.begin();
}

std::int64_t ColumnOrders::stamp(Connection& db, std::int64_t pipeline_id) {
  auto q =
      db.query("SELECT order_stamp FROM pipeline_placements WHERE pipeline_id = ?", pipeline_id);
  return q->step() ? q->int64(0) : 0;
}

ColumnOrders::Key ColumnOrders::key(Connection& db, std::int64_t pipeline_id) {
  const char* file = sqlite3_db_filename(db.handle(), "main");
  return {file ? file : "", pipeline_id};
}

ColumnOrders::Stamped ColumnOrders::read(Connection& db, std::int64_t pipeline_id) {
  const std::int64_t now = stamp(db, pipeline_id);
  Key k = key(db, pipeline_id);
  {
    // The lock covers the map and not the SQL, so two threads may load one column at once; the
    // later put replaces the earlier.
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(k); it != entries_.end() && it->second.copy.stamp == now) {
      it->second.used = ++uses_;
      return it->second.copy;
    }
  }
  auto order = std::make_shared<ColumnOrder>();
  {
    auto q = db.query(
        "SELECT sort_card, id FROM card_pivots WHERE pipeline_id = ? ORDER BY sort_card, id",
        pipeline_id);
    while (q->step()) order->push_back({q->real(0), q->int64(1)});
  }
  Stamped copy{now, std::move(order)};
  put(std::move(k), copy);
  return copy;
}

void ColumnOrders::keep(Connection& db, std::int64_t pipeline_id, ColumnOrder order) {
  put(key(db, pipeline_id),
      {stamp(db, pipeline_id), std::make_shared<const ColumnOrder>(std::move(order))});
}

void ColumnOrders::put(Key key, Stamped copy) {
  std::lock_guard lock(mutex_);
  // Replacing a column already held needs no room, so nothing is dropped for it.
  if (entries_.size() >= kMaxColumns && !entries_.contains(key)) {
    entries_.erase(std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
  }
  entries_[std::move(key)] = {std::move(copy), ++uses_};
}

ColumnOrders& column_orders() {
  static ColumnOrders orders;
  return orders;
}

}  // namespace vorn::store
