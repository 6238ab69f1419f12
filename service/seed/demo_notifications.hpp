#pragma once
// The demo people's notifications: assignments, mentions, messages and deadlines over the last
// days, some read, one archived.
#include "seed/demo_work.hpp"

namespace vorn::seed {

// Call inside the transaction that created the organisation, after its work and chat.
void seed_demo_notifications(store::Connection& db, const DemoPeople& people);

// The invitations waiting for the demo people, each with its notification; call after the
// invitations are seeded.
void seed_demo_invitation_notices(store::Connection& db, const DemoPeople& people);

}  // namespace vorn::seed
