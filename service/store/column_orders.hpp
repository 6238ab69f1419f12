#pragma once
// The order of a column's placements, (rank, placement id) each, kept in memory between the moves
// that read it: the placement at an index, or the index of a placement, is then found in the copy
// instead of by walking the column's index up to it (thousands of rows in a long column).
//
// A copy is used only while the column's order stamp (`pipeline_placements.order_stamp`) is the
// one it was made at. Triggers give the stamp a new random value on every write to the column's
// placements, whoever makes it, committed or not; so a copy of an uncommitted order (its
// transaction rolled back) or of an order another write has since changed is never used again.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "store/database.hpp"

namespace vorn::store {

struct RankedPlacement {
  double rank = 0;
  std::int64_t id = 0;
};
using ColumnOrder = std::vector<RankedPlacement>;

// Where `placement` stands in (or would go into) `order`.
std::int64_t position_in(const ColumnOrder& order, const RankedPlacement& placement);

class ColumnOrders {
 public:
  struct Stamped {
    std::int64_t stamp = 0;
    std::shared_ptr<const ColumnOrder> order;
  };
  // The column's order as the connection sees it now: the copy when its stamp holds, else read
  // (and kept). Call inside the transaction that uses it.
  Stamped read(Connection& db, std::int64_t pipeline_id);
  // The column's order after the caller's own write, at the stamp that write gave it.
  void keep(Connection& db, std::int64_t pipeline_id, ColumnOrder order);
  static std::int64_t stamp(Connection& db, std::int64_t pipeline_id);

 private:
  using Key = std::pair<std::string, std::int64_t>;  // database file, column
  struct Entry {
    Stamped copy;
    std::uint64_t used = 0;
  };
  static Key key(Connection& db, std::int64_t pipeline_id);
  void put(Key key, Stamped copy);
  // Copies of the columns most recently moved in; a 5,000-card column takes 80 KB.
  static constexpr std::size_t kMaxColumns = 64;
  std::mutex mutex_;
  std::map<Key, Entry> entries_;
  std::uint64_t uses_ = 0;
};

ColumnOrders& column_orders();

}  // namespace vorn::store
