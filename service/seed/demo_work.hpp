#pragma once
// The demo organisation's work: folders, environments, columns, labels, members and cards with
// subtasks, checklists, comments and history (data in seed/demo_work_data.hpp); and the large
// board the benchmarks use.
#include <cstdint>
#include <optional>

#include "store/database.hpp"
#include "store/users.hpp"

namespace vorn::seed {

// The demo organisation and its people; the manager or member is absent when someone else
// had already registered that address.
struct DemoPeople {
  std::int64_t enterprise_id = 0;
  store::User owner;
  std::optional<store::User> manager;
  std::optional<store::User> member;
};

// Call inside the transaction that created the organisation.
void seed_demo_work(store::Connection& db, const DemoPeople& people);

// The work of the demo's second organisation: one environment with a few cards, all its
// owner's (`people.owner`).
void seed_second_organisation_work(store::Connection& db, const DemoPeople& people);

// One environment "Bench N" of `cards` cards over 10 columns in the organisation, unless it
// exists; written in chunks of committed transactions.
void seed_bench_board(store::Connection& db, std::int64_t enterprise_id, std::int64_t owner_id,
                      std::int64_t cards);

}  // namespace vorn::seed
