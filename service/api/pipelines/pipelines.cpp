#include "api/pipelines/pipelines.hpp"

#include "api/environments/environment_access.hpp"
#include "api/environments/environment_texts.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxName = 255;

// Appends a column to an environment: `name`, `environment_id`, `color`, `hide`, `photo`
// (`enterprise_id`, when sent, must be the environment's). Needs "complete_access".
http::Response create(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  auto invalid = [&t](std::string_view field) {
    return t(organisation_texts::kInvalidField, {{"field", field}});
  };
  const std::int64_t environment_id = id_field(body, "environment_id");
  if (environment_id <= 0) {
    http::ValidationErrors errors;
    errors.add("environment_id", invalid("environment_id"));
    errors.throw_if_any();
  }
  const EnvironmentAccess a = require_environment(
      *db, user, request, store::EnvironmentRepository(*db).by_id(environment_id));
  require_right(a, store::EnvironmentRole::kCompleteAccess, user);
  const std::string name = trimmed(string_field(body, "name"));
  const std::string color = trimmed(string_field(body, "color"));
  const std::string photo = trimmed(string_field(body, "photo"));
  const std::int64_t enterprise_id = id_field(body, "enterprise_id");
  http::ValidationErrors errors;
  if (name.size() > kMaxName) errors.add("name", invalid("name"));
  if (!color.empty() && !is_hex_colour(color)) errors.add("color", invalid("color"));
  if (photo.size() > 255) errors.add("photo", invalid("photo"));
  if (enterprise_id != 0 && enterprise_id != a.environment.enterprise_id)
    errors.add("enterprise_id", invalid("enterprise_id"));
  errors.throw_if_any();
  const store::Pipeline pipeline = store::PipelineRepository(*db).create(
      {a.environment.enterprise_id, a.environment.id, name, color,
       photo.empty() ? std::nullopt : std::optional(photo),
       flag_field(body, "hide").value_or(false)});
  return http::Response::json(201, {{"pipeline", pipeline_json(pipeline)},
                                    {"message", t(environment_texts::kColumnCreated)}});
}

}  // namespace

void register_pipelines(http::Router& router, ServiceContext& ctx) {
  router.post("/api/pipeline", handler(ctx, create));
}

}  // namespace vorn::api
