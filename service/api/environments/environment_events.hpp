#pragma once
// The live events of environment changes, so every member's sidebar and open board follow.
#include "api/live/live_events.hpp"
#include "store/work_records.hpp"

namespace vorn::api {

// "environment.updated" on the organisation channel. Every member listens there, so an
// environment not every member may see travels as its identity only (listeners refetch what they
// may see); `deleted` marks a removal.
void environment_updated(LiveEvents& events, const store::Environment& environment,
                         std::int64_t actor_id, bool deleted = false);

// "environment.permission.updated" for a member whose right changed (`role` none: removed), on
// the member's user channel and on the environment's channel.
void environment_permission_updated(LiveEvents& events, const store::Environment& environment,
                                    std::int64_t user_id,
                                    std::optional<store::EnvironmentRole> role,
                                    std::int64_t actor_id);

}  // namespace vorn::api
