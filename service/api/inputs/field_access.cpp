/*
 * Loads a custom field by id and hands it over only after its environment's access rules pass, and
 * queues the live event that reports a field change.
 */
#include "api/inputs/field_access.hpp"

#include "api/inputs/input_texts.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"

namespace vorn::api {

FieldAccess require_field(store::Connection& db, const store::User& user,
                          const http::Request& request, std::int64_t id,
                          store::EnvironmentRole minimum) {
  auto input = id > 0 ? store::InputRepository(db).by_id(id) : std::nullopt;
  if (!input) throw http::HttpError::not_found(Texts(user)(input_texts::kFieldNotFound));
  // The environment is known only through the field, so the field is loaded first; visibility is
  // settled before the role is compared.
  EnvironmentAccess environment = require_environment(
      db, user, request, store::EnvironmentRepository(db).by_id(input->environment_id));
  require_right(environment, minimum, user);
  return {std::move(*input), std::move(environment)};
}

void field_event(LiveEvents& events, const store::Input& input, const char* event,
                 std::int64_t actor_id, bool deleted) {
  nlohmann::json data = {{"environment_id", input.environment_id}, {"input_card_id", input.id}};
  if (!deleted) data["input"] = input_json(input);
  // This only queues the event; callers still have to call publish().
  events.add(environment_channel(input.enterprise_id, input.environment_id), event, std::move(data),
             actor_id);
}

}  // namespace vorn::api
