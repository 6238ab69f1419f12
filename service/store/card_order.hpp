#pragma once
// Moving a card's placement within its column or to another one: positions are counted among the
// live cards of a column (those in the trash left out), and the move writes one rank
// (store/rank.hpp), whatever the size of the column.
#include <cstdint>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct CardMove {
  CardPivot before;
  CardPivot after;
  std::int64_t from_position = 0;  // 0-based, in the old column
  std::int64_t to_position = 0;    // 0-based, in the new column (the index asked, clamped)
  bool changed = false;            // false when the card already stood there
};

// Call inside a transaction. An index past the end puts the card last.
CardMove move_placement(Connection& db, const CardPivot& pivot, std::int64_t pipeline_id,
                        std::int64_t index);

}  // namespace vorn::store
