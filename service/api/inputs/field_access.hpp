#pragma once
// Reaching a custom field as the caller may: through its environment's access rules.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "api/environments/environment_access.hpp"
#include "api/live/live_events.hpp"
#include "store/inputs.hpp"

namespace vorn::api {

struct FieldAccess {
  store::Input input;
  EnvironmentAccess environment;
};

// The field `id` of an environment the caller sees, then 403 below `minimum`; 404 when unknown
// or in an environment the caller does not see.
FieldAccess require_field(store::Connection& db, const store::User& user,
                          const http::Request& request, std::int64_t id,
                          store::EnvironmentRole minimum);

// "input-card.created", "input-card.updated" or "input-card.deleted" on the environment's
// channel, with `environment_id`, the field's `input_card_id` and, unless deleted, `input`.
void field_event(LiveEvents& events, const store::Input& input, const char* event,
                 std::int64_t actor_id, bool deleted = false);

}  // namespace vorn::api
