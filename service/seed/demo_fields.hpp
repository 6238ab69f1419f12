#pragma once
// Custom fields of the demo environments (numbers, choices, links, dates, relations within an
// environment and to another one, and a file field) with values on most cards, so that boards and
// card details show them; two of Produto's fields are columns of its subtask lists, filled on
// its subtasks.
#include "seed/demo_work.hpp"

namespace vorn::seed {

// Call after seed_demo_work, inside the same transaction.
void seed_demo_fields(store::Connection& db, const DemoPeople& people);

}  // namespace vorn::seed
