/*
 * Builds the payloads of two environment changes and queues them on the caller's LiveEvents.
 * Nothing is published here, so a caller can queue inside a transaction and publish after the
 * commit.
 */
#include "api/environments/environment_events.hpp"

#include "api/work/work_json.hpp"

namespace vorn::api {

void environment_updated(LiveEvents& events, const store::Environment& environment,
                         std::int64_t actor_id, bool deleted) {
  nlohmann::json record;
  // A removal also travels as a reference, even for a public environment.
  if (environment.is_private() || environment.only_member || deleted) {
    record = environment_reference_json(environment);
  } else {
    record = environment_json(environment);
    // What differs between users stays out: listeners merge this into their own copy. So does
    // the field visibility, which this record does not load (listeners would read it as none).
    for (const char* key : {"user_permission", "user_preferences", "card_painel_size",
                            "is_favorite", "fields_visibility"})
      record.erase(key);
  }
  nlohmann::json data = {{"environment", record}};
  // The key is left out, not sent as false, when the environment still exists.
  if (deleted) data["deleted"] = true;
  events.add(enterprise_channel(environment.enterprise_id), "environment.updated", data, actor_id);
}

void environment_permission_updated(LiveEvents& events, const store::Environment& environment,
                                    std::int64_t user_id,
                                    std::optional<store::EnvironmentRole> role,
                                    std::int64_t actor_id) {
  // A removed member is sent as a JSON null role.
  const nlohmann::json role_name =
      role ? nlohmann::json(std::string(store::environment_role_name(*role))) : nlohmann::json();
  events.add(user_channel(user_id), "environment.permission.updated",
             {{"environment_id", environment.id}, {"role_environment", role_name}}, actor_id);
  // This channel is shared by everyone watching the environment, so the payload also names whose
  // right changed.
  events.add(
      environment_channel(environment.enterprise_id, environment.id),
      "environment.permission.updated",
      {{"environment_id", environment.id}, {"role_environment", role_name}, {"user_id", user_id}},
      actor_id);
}

}  // namespace vorn::api
