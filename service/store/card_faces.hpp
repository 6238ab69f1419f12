#pragma once
// What a card face on the board shows besides the card row (responsible users, labels, custom
// field values, counters), read for a whole board in a handful of queries.
#include <cstdint>
#include <map>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

// By card id; every card of `card_ids` gets an entry (placements are left empty).
std::map<std::int64_t, CardDetails> card_faces(Connection& db,
                                               const std::vector<std::int64_t>& card_ids);

// The custom field definitions of an environment, in order, with their options.
std::vector<Input> environment_inputs(Connection& db, std::int64_t environment_id);

}  // namespace vorn::store
