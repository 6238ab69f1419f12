#pragma once
// What the members pages show in the demo: invitations of the demo organisation in each state,
// and a second organisation, "Agência Aurora" (owned by `partner`, with one environment of
// cards), that has invited the demo owner.
#include <cstdint>
#include <optional>

#include "seed/demo_work.hpp"

namespace vorn::seed {

// Call inside the transaction that created the demo organisation.
void seed_demo_members(store::Connection& db, const DemoPeople& people,
                       const std::optional<store::User>& partner, std::int64_t invitation_lifetime);

}  // namespace vorn::seed
